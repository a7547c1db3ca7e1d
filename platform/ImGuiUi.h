#pragma once

#include "platform/CommonDialogs.h"
#include "platform/Messages.h"

#include <string>
#include <vector>

// What the ImGui backend's parts share: the actions a person's input turns into, and the windows
// it draws.
namespace platform::imgui_ui {

// Done after the frame, outside any drawing: a dialog procedure may open a modal dialog.
struct Action {
    enum Kind { ChooseMenu, Click, Cancel, Type, Scroll } kind = Click;
    HWND window = nullptr;
    int id = 0;
    std::string text; // Big5, for Type
    int bar = 0, code = 0, position = 0;
};
void QueueAction(Action action);

// Inside a frame: the windows drawn so far this frame claim the mouse over their rectangles.
void NoteWindowRect(float x0, float y0, float x1, float y1);

// Inside a frame, before a text field: the field takes the keyboard. ImGui hands it over a frame
// or two later, and drops the characters of the frame it does: typed text waits for it meanwhile.
void GiveNextFieldTheKeyboard();
// Inside a frame, right after a text field: whether it holds the keyboard.
void NoteFieldHeld(bool held);

// Inside a frame: the main window's menu bar, every showing dialog and the open file picker.
// True when any of them is drawn.
bool DrawMenuAndDialogs(HWND mainWindow);
// The dialogs the last frame drew.
int VisibleDialogCount();
// True while a modal dialog or a file picker runs: the window under them takes no input.
bool ModalShowing();
bool FilePickerOpen();
void DrawFilePicker();
// The file picker behind GetOpenFileNameA/GetSaveFileNameA; runs its own loop.
BOOL RunFilePicker(OPENFILENAMEA* dialog, bool save);
// One step of a modal loop: events, a picture, a short wait.
void ModalLoopStep();
// True when a close of the main window (or the program's quit) waits behind the modal loops: each
// of them ends as its own close box would, so that the window can close.
bool CloseWaiting();
// True while the main window's SDL window is there to draw into.
bool OverlayAttached();
// The window the overlay draws for (null when none).
HWND OverlayMainWindow();
// True once a picture was shown there with the overlay: a modal loop's repaint reaches the screen.
bool OverlayCanDraw();
// The message box over the picture (platform/ImGuiMessageBox.h), drawn last, above everything.
bool MessageBoxOpen();
void DrawMessageBox();
// Shows the presenter's last picture again with the overlay drawn over it.
void RepaintOverlay();
// Inside a frame, before the dialogs are drawn: whether anything is to be drawn at all.
bool AnythingToDraw(HWND mainWindow);
// Drops what the dialog drawing keeps between frames (edit buffers, places).
void ForgetDialogState();

// Where each dialog drawn this frame put its client area (its dialog unit 0,0, in the window's
// logical pixels) and the pixels of one dialog unit across and down.
struct DialogPlace {
    HWND dialog = nullptr;
    float x = 0, y = 0;
    float unitX = 0, unitY = 0;
};
std::vector<DialogPlace>& DialogPlaces();

} // namespace platform::imgui_ui
