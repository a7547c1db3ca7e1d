/*
 * Runs a window with two text fields and buttons. Clicking field 0x200 or 0x201 attaches that
 * field's buffer to the global text input. Update redraws both fields each frame with a blinking
 * cursor on the edited one and the second field masked. Buttons 0x100..0x1FF answer with their
 * offset from 0x100.
 */
#include "engine/Tools.h"
#include "gui/TextLabel.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyWindows.h"

#include "gui/GuiLayout.h"

#include <cstring>

namespace {
// Each field holds up to 8 bytes; FieldText stops at 8 even without a terminator.
constexpr int kFieldCapacity = 8;
}

Win201Window::Win201Window(Widget* parent, Zu_LocalSet* owner) : LobbyWindow("Win201.gui", parent, owner) {
    EnableFields(0x200, 2);
    AddToDrawList();
    Update();
}

Win201Window::~Win201Window() {
    // If the global input still points at this window's field, it is detached so it keeps no
    // pointer into a destroyed window.
    if (editing >= 0 && Zu_Tools::Global().GetBuffer() == fields[editing])
        Zu_Tools::Global().AttachBuffer(nullptr, 0, 0);
}

void Win201Window::Edit(int n) {
    if (n < 0 || n > 1) return;
    editing = n;
    Zu_Tools::Global().AttachBuffer(fields[n], kFieldCapacity, Zu_Tools::kInputOn);
}

std::string Win201Window::FieldText(int n) const {
    if (n < 0 || n > 1) return {};
    return std::string(fields[n], strnlen(fields[n], kFieldCapacity));
}

void Win201Window::Update() {
    ++frame;
    // The cursor toggles every `period` frames, taken from the layout's label count or 1.
    const int period = layout && layout->labelCount > 0 ? layout->labelCount : 1;
    const bool cursor = (frame / period) % 2 == 0;
    // The password shows as many "X" as it has bytes, never itself.
    const std::string shown[2] = {FieldText(0), std::string(FieldText(1).size(), 'X')};
    for (int n = 0; n < 2; ++n)
        SetText(0x200 + n, 255, 241, 166, 2, shown[n] + (n == editing && cursor ? "_" : ""));
}

void Win201Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    const int id = control->id;
    if (id == 0x200 || id == 0x201) {
        Edit(id - 0x200);
    } else if (id >= 0x100 && id < 0x200) {
        Answer(id - 0x100);
    } else if (id == 0x400) {
        // Control 0x400 redraws the first field without the cursor.
        SetText(0x200, 255, 241, 166, 2, FieldText(0));
    }
}
