#pragma once

#include "platform/Messages.h"

// What the window table asks of the dialog and menu tables, so that the calls of platform/Window.h
// work on dialogs and their controls too, and a window takes its menu and dialogs with it.
namespace platform {

struct MenuHandle;

bool IsDialogOrControl(HWND window);
// 1 when the handle was a dialog (now destroyed, WM_DESTROY sent) or a control (refused: 0).
// -1 when it is neither.
int DestroyDialogWindow(HWND window);
// Destroys the dialogs the window owns, newest first.
void DestroyDialogsOwnedBy(HWND owner);
// -1 when the handle is neither a dialog nor a control.
int SetDialogWindowText(HWND window, const char* text);
int ShowDialogWindow(HWND window, int command);

// Puts a menu given at window creation on the window.
void AttachMenuAtCreation(HWND window, MenuHandle* menu);
// Frees the menu bar of a destroyed window.
void ForgetWindowMenu(HWND window);

} // namespace platform
