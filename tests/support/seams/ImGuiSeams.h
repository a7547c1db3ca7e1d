#pragma once

#include "platform/Messages.h"

#include <string>
#include <vector>

namespace platform {

// Where a dialog's client area was last drawn (its dialog unit 0,0, in the window's logical
// pixels) and the pixels of one dialog unit across and down; false when it was not drawn.
struct ImGuiDialogPlacement {
    float x = 0, y = 0;
    float unitX = 0, unitY = 0;
};
bool ImGuiDialogPlace(HWND dialog, ImGuiDialogPlacement* place);

// The lines of text the overlay's last picture drew in the windows whose name holds `window`,
// top to bottom, each read from the glyphs drawn on it, left to right (a blank is not drawn, so
// it is not read either). Empty when the overlay drew nothing there.
std::vector<std::string> ImGuiDrawnLines(const char* window);

} // namespace platform
