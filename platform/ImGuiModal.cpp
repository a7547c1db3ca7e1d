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

} // namespace platform::imgui_ui
