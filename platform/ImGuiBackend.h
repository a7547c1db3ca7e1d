#pragma once

#include "platform/InputScript.h"
#include "platform/Messages.h"

// The editor's menu bar and dialogs, drawn with Dear ImGui over the main window's picture. Only a
// window with a display has it: headless runs never attach, and the game's own screens (no menu,
// no dialog) are left untouched.
namespace platform {

// The main window's SDL window (an SDL_Window*) exists: menus, dialogs and the file pickers are
// drawn from now on.
void AttachImGui(HWND mainWindow, void* sdlWindow);
// Before that SDL window is destroyed.
void DetachImGui(void* sdlWindow);

// The event pump offers each SDL event (an SDL_Event*) here first; true when it belongs to the
// menus or dialogs and the game must not see it.
bool ImGuiTakesEvent(const void* sdlEvent);
// A scripted step (KARDOL_INPUT) goes the same way as a person's input: true when the menus or
// dialogs took it and the game must not see it.
bool ImGuiTakesScriptedStep(const InputStep& step);
// Runs, outside any drawing, what a person did in the menus and dialogs since the last call (it
// may call dialog procedures, which may open modal dialogs).
void RunImGuiActions();

// The height in pixels of the main window's menu bar, which stands above the game's picture as a
// menu stands above a window's client area: 0 without a display or without a menu.
int MenuBarHeight();

// Draws the menu bar and dialogs into the renderer (an SDL_Renderer*) over the game's picture,
// before it is presented; nothing when no menu or dialog shows.
void DrawImGuiOverlay(void* sdlRenderer);
// The presenter has shown a picture.
void NotePictureShown();
// A menu has been set on a window.
void NoteMenuSet(HWND window);
// The presenter's renderer is about to go.
void ForgetImGuiRenderer();
// The presenter shows its last picture again through this (with the overlay), for the loops of
// modal dialogs and file pickers, in which the game draws nothing; null removes it.
void SetOverlayRepaint(void (*repaint)(void* context), void* context);

} // namespace platform
