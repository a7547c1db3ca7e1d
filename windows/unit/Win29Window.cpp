/*
 * Shows the corps page: up to six rows mirroring the owning unit panel's rows (read through
 * RowTroop), in one of two views with their own row layouts. View 0 draws values and items; view 1
 * draws values, skills, carried grid and order caption. Row panels are opened lazily per view and
 * kept, with the other view's hidden. Paging moves the owner's scroll bar 0x300 and re-runs the
 * owner's ShowUnits, then redraws. The group button cycles the game controller's ten groups. A
 * row's order page disables this panel until it notifies back, and orderRow says which row to
 * redraw.
 */
#include "windows/unit/Win29Window.h"

#include "Program/GameController.h"
#include "Program/ScreenControls.h"
#include "engine/LinkList.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/VScrollBar.h"
#include "net/SubCommands.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win80Window.h"
#include "windows/city/Win98Window.h"
#include "windows/main/FieldText.h"
#include "windows/unit/UnitDrag.h"
#include "windows/unit/UnitPanels.h"
#include "windows/unit/UnitRecords.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win30Window.h"
#include "windows/unit/Win99Window.h"

namespace {

constexpr int kNextGroup = 0x100, kView0 = 0x101, kView1 = 0x102, kBack = 0x103, kForward = 0x104,
              kClose = 0x105;
constexpr int kGridFrame = 0x0A;

// A group counts only when its header exists and has members; c must not be null, which every
// caller checks.
bool GroupInUse(const GameController* c, int g) {
    return c->groupHeaders[g] && c->groupHeaders[g]->memberCount > 0;
}

// The city's troops and stock and the preparation's stock and items stay over the page: their
// items are dragged onto its rows.
void KeepItemWindowsInFront() {
    if (Win13Window* command = TheWin98 ? TheWin98->command : nullptr; command && command->stock)
        BringPanelToFront(command->stock->view);
    if (Win80Window* prep = PreparationWindow()) {
        if (auto* stock = dynamic_cast<Win14Window*>(prep->stockWindow)) BringPanelToFront(stock->view);
        if (auto* items = dynamic_cast<Win22Window*>(prep->itemWindow)) BringPanelToFront(items->view);
    }
}

} // namespace

Win29Window::Win29Window(Widget* parentWidget, Win05Window* ownerPanel)
    : owner(ownerPanel), parent(parentWidget), layout(new GuiLayout("Win29.gui")) {
    rowLayouts[0] = new GuiLayout("Win08.gui");
    rowLayouts[1] = new GuiLayout("Win09.gui");
}

Win29Window::~Win29Window() {
    EndDragFrom(this);
    Close();
    delete orderPage;
    DeferDelete(layout);
    DeferDelete(rowLayouts[0]);
    DeferDelete(rowLayouts[1]);
}

// The panel opens, and the item windows are raised above it, only on the first Show; later calls
// just switch it on.
void Win29Window::Show(LinkList* shownList, int newView) {
    if (!panel) {
        panel = OpenLayoutPanel(layout, parent, this, controls);
        KeepItemWindowsInFront();
    }
    SwitchPanel(panel, true);
    list = shownList;
    if (list && list->GetCount() > 0) {
        // The leader is always list position 0, whatever page the rows show.
        auto* leader = reinterpret_cast<Troop*>(list->GetAt(0));
        if (leader && leader->officer) {
            leaderText = std::string("\xad\x78\xb9\xce\xb9\xce\xaa\xf8") +
                         std::string(leader->officer->Name()); // 軍團團長
            ShowFieldText(leaderText.c_str(), &leaderFont, controls, 0, 2, 14);
        }
    }
    // A view of 2 or more keeps the current one, so Show(list, 2) redraws without switching.
    if (newView < 2) view = int8_t(newView);
    for (int r = 0; r < 6; ++r) {
        // The other view's panel for every row is hidden and disabled, whether or not the row
        // holds a troop.
        if (GuiPanel* other = rows[1 - view][r]) {
            other->visible = 0;
            other->enabled = 0;
        }
        Troop* t = owner ? owner->RowTroop(r) : nullptr;
        if (!t) continue;
        // Taken by reference, so a panel opened here stays stored for the view. It is anchored on
        // control 0x201 + r.
        GuiPanel*& row = rows[view][r];
        if (!row)
            row = OpenRowPanel(rowLayouts[view], FindScreenControl(controls, 0x201 + r), panel, this,
                               rowControls[view][r]);
        row->visible = 1;
        row->enabled = 1;
        // Mask 0xF draws every part the view has.
        DrawRow(t, r, 0xF);
    }
    const int count = list ? list->GetCount() : 0;
    auto* bar = owner ? dynamic_cast<VScrollBar*>(FindScreenControl(owner->controls, 0x300)) : nullptr;
    // Fewer than seven troops fit on one page, so both paging buttons go grey. Example: with
    // position 6, page 6 and count 12, 6 + 6 >= 12 greys NEXT.
    if (count < 7) {
        DisableButton(FindScreenControl(controls, kBack));
        DisableButton(FindScreenControl(controls, kForward));
    } else if (bar) {
        // Once the last troop is listed NEXT is greyed: a further page would list no troop.
        if (bar->position + bar->page >= count) DisableButton(FindScreenControl(controls, kForward));
        if (bar->position == 0) DisableButton(FindScreenControl(controls, kBack));
    }
    // NEXT GROUP needs at least two groups in use, or it would have nowhere to go.
    int groups = 0;
    if (TheGameController)
        for (int g = 0; g < 10; ++g)
            groups += GroupInUse(TheGameController, g) ? 1 : 0;
    if (groups < 2) DisableButton(FindScreenControl(controls, kNextGroup));
    // The current view's button is drawn pressed and disabled; the other is enabled.
    Widget* on = FindScreenControl(controls, view == 0 ? kView0 : kView1);
    Widget* off = FindScreenControl(controls, view == 0 ? kView1 : kView0);
    ShowButtonPressed(on);
    if (on) on->enabled = 0;
    EnableButton(off);
}

// Mask bits as in UpdateTroop: view 0 uses only 1 and 8, view 1 only 1, 4 and 2. Nothing is drawn
// until the row's controls exist.
void Win29Window::DrawRow(Troop* t, int r, int mask) {
    LinkList* rc = rowControls[view][r];
    if (!rc) return;
    if (view == 0) {
        if (mask & 1) Win99Window::ShowTroopInfo(t, rc, rowTexts[0][r], true);
        if (mask & 8) Win99Window::ShowItemIcons(t, rc, 0, false);
    } else {
        if (mask & 1) Win99Window::ShowTroopInfo(t, rc, rowTexts[1][r], false);
        if (mask & 4) Win99Window::ShowSkillButtons(t, rc, 0);
        if (mask & 2) {
            // Carried grids here start at index 0, where the equipment page passes 10.
            Win99Window::ShowCarryGrid(t, rows[1][r], rc, this, 0, kGridFrame);
            Win99Window::ShowOrderCaption(t, rc, rowTexts[1][r].caption, rowTexts[1][r].captionFont);
        }
    }
    DisableButton(FindScreenControl(rc, 0x100));
}

void Win29Window::Close() {
    if (panel && orderPage) orderPage->Close();
    for (int v = 0; v < 2; ++v)
        DropRowPanels(rows[v], rowControls[v], 6);
    DropPanel(panel);
    controls = nullptr;
}

void Win29Window::RefreshRow(Troop* troop, int r, int mask) {
    // Redraws only rows whose panel exists in the current view; row numbers outside 0..5 are
    // ignored.
    if (panel && r >= 0 && r < 6 && rows[view][r]) DrawRow(troop, r, mask);
}

void Win29Window::RefreshForTroop(Troop* troop) {
    if (!panel || !troop) return;
    // Only view 1 shows the order and carried grid, so those panels are updated even while view 0
    // is current and they are hidden.
    for (int r = 0; r < 6; ++r)
        if (owner && owner->RowTroop(r) == troop && rows[1][r]) {
            Win99Window::ShowOrderCaption(troop, rowControls[1][r], rowTexts[1][r].caption,
                                          rowTexts[1][r].captionFont);
            Win99Window::ShowCarryGrid(troop, rows[1][r], rowControls[1][r], this, 0, kGridFrame);
        }
}

Troop* Win29Window::GetSlotTroop(int n) const {
    // Row n's troop is whatever the owner shows there now, or null without an owner.
    return owner ? owner->RowTroop(n) : nullptr;
}

void Win29Window::ClearEquipSlot(int row, int slot) {
    if (Troop* t = GetSlotTroop(row)) NetCmdDropItem(t, uint32_t(slot), 0);
}

void Win29Window::PressClose() {
    if (panel) OnControlClick(FindScreenControl(controls, kClose), nullptr);
}

bool Win29Window::RowOf(const Widget* control, int& v, int& r) const {
    // On success v and r name the view and row whose panel is the control's parent; callers read
    // them only after true.
    for (v = 0; control && v < 2; ++v)
        for (r = 0; r < 6; ++r)
            if (rows[v][r] && control->parent == rows[v][r]) return true;
    return false;
}

void Win29Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    int v = 0, r = 0;
    if (RowOf(control, v, r)) {
        Troop* t = GetSlotTroop(r);
        if (!t) return;
        const int id = control->id;
        const int mode = owner ? owner->mode : 0;
        Troop* source = owner ? owner->DragRowTroop() : nullptr;
        // View 1 slots are shifted by 10 onto the carried-troop slots: id 0x403 in view 1 is slot
        // 13. The source is the owner's drag row troop.
        if (id >= 0x400 && id < 0x419)
            Win99Window::DropOnSlot(t, source, id - 0x400 + (v == 1 ? 10 : 0), mode);
        else if (id >= 0x200 && id < 0x210)
            Win99Window::DropOnTroop(t, source, mode);
        else if (v == 1 && id >= 0x500 && id < 0x508)
            CastSkillSlot(t, id - 0x500);
        else if (v == 1 && id == 0x600 && !unitrec::OutOfPlay(t)) {
            if (!orderPage) orderPage = new Win30Window(parent, this);
            orderPage->Show(t);
            orderRow = int8_t(r);
            panel->enabled = 0;
        }
        return;
    }
    switch (control->id) {
    case kNextGroup: {
        GameController* c = TheGameController;
        if (!c) return;
        // Walks groups after the current one, wrapping mod 10. Example: current 3 with groups 3
        // and 7 in use gives 7. At step 10 it returns to the current group, which is not selected
        // again.
        for (int step = 1; step <= 10; ++step) {
            const int g = (c->currentGroup + step + 10) % 10;
            if (!GroupInUse(c, g)) continue;
            if (g != c->currentGroup) c->SelectGroup(g);
            break;
        }
        return;
    }
    case kView0:
    case kView1:
        // Same list, only the view changes.
        Show(list, control->id == kView0 ? 0 : 1);
        return;
    case kBack:
    case kForward: {
        auto* bar = owner ? dynamic_cast<VScrollBar*>(FindScreenControl(owner->controls, 0x300)) : nullptr;
        if (!bar) return;
        // A whole page, so the last one may list fewer than six troops, but never none.
        const int count = list ? list->GetCount() : 0;
        // Example: count 14, page 6, position 12; forward gives 18, clamped to 13. Back from 0
        // gives -6, clamped to 0.
        const int moved = bar->position + (control->id == kBack ? -bar->page : bar->page);
        bar->position = int16_t(std::clamp(moved, 0, std::max(count - 1, 0)));
        // The owner redraws first, because Show reads the rows through RowTroop.
        owner->ShowUnits(owner->list, 0, bar->position, owner->mode, 0);
        Show(list, view);
        return;
    }
    case kClose:
        Close();
        // Code 1 tells the owner the page closed itself.
        if (owner) owner->OnNotify(this, 1);
        return;
    default:
        return;
    }
}

void Win29Window::OnControlRightPress(Widget* control, Point*) {
    int v = 0, r = 0;
    // Items are used only from view 0 rows and only in mode 0.
    if (!RowOf(control, v, r) || v != 0 || !owner || owner->mode != 0) return;
    if (control->id >= 0x406 && control->id <= 0x409)
        if (Troop* t = GetSlotTroop(r)) NetCmdUseItem(t, uint32_t(control->id - 0x400));
}

void Win29Window::OnControlToggle(Widget* control, Point*) {
    int v = 0, r = 0;
    if (!RowOf(control, v, r) || control->id < 0x400 || control->id >= 0x419) return;
    // The drag carries the row r, and view 1 slots get the same shift of 10 as clicks.
    Win99Window::BeginDrag(this, GetSlotTroop(r), control->id - 0x400 + (v == 1 ? 10 : 0), r);
}

void Win29Window::OnNotify(Window* child, int) {
    if (child != orderPage || !panel) return;
    panel->enabled = 1;
    if (Troop* t = GetSlotTroop(orderRow)) {
        // The caption is drawn directly because RefreshRow with mask 2 draws nothing unless view 1
        // is current.
        Win99Window::ShowOrderCaption(t, rowControls[1][orderRow], rowTexts[1][orderRow].caption,
                                      rowTexts[1][orderRow].captionFont);
        RefreshRow(t, orderRow, 2);
    }
}
