#include "platform/ImGuiUi.h"
#include "platform/Window.h"

#include <SDL.h>

namespace platform::imgui_ui {

void ModalLoopStep() {
    // The game draws nothing while a modal dialog runs: its last picture is shown again.
    PumpWindowEvents();
    RepaintOverlay();
    SDL_Delay(16);
}

bool CloseWaiting() {
    const HWND main = OverlayMainWindow();
    MSG waiting;
    return main && PeekMessage(&waiting, main, WM_CLOSE, WM_CLOSE, PM_NOREMOVE);
}

} // namespace platform::imgui_ui
