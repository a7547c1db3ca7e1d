/*
 * Tears down the shared window table between tests. The present window is cleared and each
 * window's menu forgotten. Then every SDL window is detached from ImGui and destroyed, before the
 * windows, classes and input state are reset.
 */
#include "tests/support/seams/WindowSeams.h"

#include "platform/ImGuiBackend.h"
#include "platform/Present.h"
#include "platform/WindowExtras.h"
#include "platform/WindowTable.h"

#include <SDL.h>
#include <vector>

namespace platform {

void ResetWindowsForTest() {
    // The presenter lets go of the main window before it goes.
    SetPresentWindow(nullptr);
    WindowTable& table = TheWindowTable();
    // Handles are copied under the lock, and ForgetWindowMenu is called with the lock released.
    std::vector<HWND> handles;
    {
        std::lock_guard lock(table.lock);
        for (const auto& [h, rec] : table.windows)
            handles.push_back(h);
    }
    for (HWND h : handles)
        ForgetWindowMenu(h);
    std::lock_guard lock(table.lock);
    for (auto& [h, rec] : table.windows)
        if (rec.sdl) {
            // ImGui is detached before the SDL window it draws in is destroyed.
            DetachImGui(rec.sdl);
            SDL_DestroyWindow(rec.sdl);
        }
    table.windows.clear();
    table.classes.clear();
    table.mainWindow = nullptr;
    table.foreground = nullptr;
    table.framesClosePosted = false;
    table.sessionEnding = false;
    table.pointerRest = {};
    table.buttonDown = {};
    table.pointerX = table.pointerY = 0;
    for (auto& k : table.keyDown)
        k = false;
}

} // namespace platform
