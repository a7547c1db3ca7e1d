/*
 * Shared behaviour of the row pages: a page panel plus one row panel for each of the owner's first
 * six rows that holds a troop, drawn by the subclass's DrawRow. Show builds panels on first use
 * and re-enables them later, Close drops all of them, and RowOf and TroopOf map a control back to
 * its row and troop.
 */
#include "windows/unit/UnitRowPage.h"

#include "Program/ScreenControls.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "windows/unit/UnitDrag.h"
#include "windows/unit/UnitPanels.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win29Window.h"

UnitRowPage::UnitRowPage(Widget* parentWidget, Win05Window* ownerPanel, const char* page, const char* row)
    : owner(ownerPanel), parent(parentWidget), pageLayout(new GuiLayout(page)),
      rowLayout(new GuiLayout(row)) {}

UnitRowPage::~UnitRowPage() {
    // A drag started from this page ends before the panels go; the layouts are freed only after
    // the current message.
    EndDragFrom(this);
    Close();
    DeferDelete(pageLayout);
    DeferDelete(rowLayout);
}

void UnitRowPage::Show() {
    // An open corps page is closed before this page shows.
    if (owner && owner->corpsPage && owner->corpsOpen) owner->corpsPage->PressClose();
    if (!panel)
        panel = OpenLayoutPanel(pageLayout, parent, this, controls);
    else
        SwitchPanel(panel, true);
    for (int r = 0; r < 6; ++r) {
        Troop* t = owner ? owner->RowTroop(r) : nullptr;
        // Rows stop at the first empty one; row panels past it are neither built nor enabled.
        if (!t) break;
        if (!rowPanels[r])
            rowPanels[r] =
                OpenRowPanel(rowLayout, FindScreenControl(controls, 0x200 + r), panel, this, rowControls[r]);
        else
            rowPanels[r]->enabled = 1;
        DrawRow(t, r);
    }
}

void UnitRowPage::Close() {
    if (!panel) return;
    DropRowPanels(rowPanels, rowControls, 6);
    DropPanel(panel);
    controls = nullptr;
}

void UnitRowPage::Switch(bool on) {
    if (panel) panel->enabled = on ? 1 : 0;
}

void UnitRowPage::RefreshRow(Troop* troop, int r) {
    if (panel && r >= 0 && r < 6 && rowPanels[r]) DrawRow(troop, r);
}

int UnitRowPage::RowOf(const Widget* control) const {
    // A control belongs to a row only when its direct parent is that row's panel.
    for (int r = 0; control && r < 6; ++r)
        if (rowPanels[r] && control->parent == rowPanels[r]) return r;
    return -1;
}

Troop* UnitRowPage::TroopOf(const Widget* control) const {
    const int r = RowOf(control);
    return r >= 0 && owner ? owner->RowTroop(r) : nullptr;
}
