#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Dialogs made from templates, as a resource script describes them: controls by id, modal
// (DialogBoxParamA runs its own loop until EndDialog) and modeless (CreateDialogParamA; the game's
// loop hands their messages over through IsDialogMessageA). Texts are Big5 bytes.
namespace platform {

using DLGPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

// Notification codes in the high word of WM_COMMAND's wParam; lParam is the control's handle.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_UPDATE = 0x0400;

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;
// WM_HSCROLL/WM_VSCROLL: wParam = code | (position << 16), lParam 0 (the window's own bars).

enum class ControlKind { Button, DefaultButton, Radio, Edit, Static, Group };

// Positions and sizes in dialog units (a backend scales them).
struct DialogControl {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
};
struct DialogTemplate {
    std::string caption;
    std::string font; // Big5 face name
    int pointSize = 9;
    int width = 0, height = 0;
    bool horizontalScroll = false;
    bool verticalScroll = false;
    bool systemMenu = true;
    std::vector<DialogControl> controls;
};

// The program's dialog resources, by number or by name ("IDD_ABOUT").
void RegisterDialogTemplate(int resourceId, DialogTemplate dialog);
void RegisterDialogTemplate(const std::string& resourceName, DialogTemplate dialog);

// Modal: sends WM_INITDIALOG(lParam = param), then runs until the procedure calls EndDialog; returns
// EndDialog's result, -1 when the resource does not exist.
intptr_t DialogBoxParamA(const std::string& resourceName, HWND owner, DLGPROC proc, LPARAM param);
// Modeless: made, WM_INITDIALOG sent, not shown until ShowWindow. Null when the resource does not
// exist.
HWND CreateDialogParamA(int resourceId, HWND owner, DLGPROC proc, LPARAM param);
// True while a modal dialog is up and no EndDialog has ended it.
bool ModalDialogUp(HWND dialog);
// Ends a modal dialog's loop with the result; hides a modeless one (DestroyWindow frees it).
BOOL EndDialog(HWND dialog, intptr_t result);
// DestroyWindow of platform/Window.h also destroys dialogs.

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
// Sets the text as a program does: the edit control sends EN_UPDATE to the procedure, as Win32 does.
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
HWND SetFocus(HWND window);
// Moves and sizes one control of a dialog, in dialog units (what MoveWindow does to a control).
BOOL MoveDlgItem(HWND dialog, int id, int x, int y, int width, int height);

int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);

// What a backend draws and a test reads: every live dialog, newest last.
struct DialogControlView {
    DialogControl control; // text is the current text
    bool checked = false;
    bool focused = false; // SetFocus gave it the keyboard
};
struct DialogView {
    HWND handle = nullptr;
    std::string caption;
    bool modal = false;
    bool visible = false;
    const DialogTemplate* layout = nullptr;
    std::vector<DialogControlView> controls;
    int scrollMin[2] = {0, 0}, scrollMax[2] = {0, 0}, scrollPos[2] = {0, 0};
};
std::vector<DialogView> DescribeDialogs();
// The same into `out`, reusing its storage (a backend that draws every frame).
void DescribeDialogs(std::vector<DialogView>& out);

// A person's actions, which backends and tests send: typing replaces the control's text and sends
// EN_UPDATE; a click sends BN_CLICKED (a radio button is checked first); a scroll sends
// WM_HSCROLL/WM_VSCROLL with the code and position.
void TypeDlgItemText(HWND dialog, int id, const std::string& text);
void ClickDlgItem(HWND dialog, int id);
void ScrollDialog(HWND dialog, int bar, int code, int position);

// A backend with a display draws the menu bar and the dialogs over the window's picture and turns
// a person's clicks and typing into the calls above. Each step of a modal dialog's loop calls
// modalStep (pump events, draw a frame, wait a little); without a backend (headless) a modal
// dialog runs the next script queued in the dialog table once it is up (the script types and
// clicks, and ends it by a click); with none queued it ends at once with IDCANCEL (2).
struct DialogBackend {
    void (*modalStep)(HWND dialog) = nullptr;
};
void SetDialogBackend(const DialogBackend* backend);

} // namespace platform
