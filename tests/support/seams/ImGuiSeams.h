#pragma once

#include "platform/Messages.h"

namespace platform {

// Where a dialog's client area was last drawn (its dialog unit 0,0, in the window's logical
// pixels) and the pixels of one dialog unit across and down; false when it was not drawn.
struct ImGuiDialogPlacement {
    float x = 0, y = 0;
    float unitX = 0, unitY = 0;
};
bool ImGuiDialogPlace(HWND dialog, ImGuiDialogPlacement* place);

} // namespace platform
