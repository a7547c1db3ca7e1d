#include "windows/city/CityWindow.h"

#include "Program/ScreenControls.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "gui/Button.h"
#include "gui/ControlDrawing.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/ToggleButton.h"
#include "records/ItemRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "windows/unit/UnitDrag.h"
#include "windows/unit/UnitPanels.h"
#include "windows/unit/Win99Window.h"

#include <algorithm>
#include <vector>

CityWindow::CityWindow(Widget* parentWidget, const char* layoutFile)
    : parent(parentWidget), layout(new GuiLayout(layoutFile)) {}

CityWindow::~CityWindow() {
    CloseView(1);
    // Controls made from the layout may still wait for deletion: the layout goes after them.
    DeferDelete(layout);
}

Widget* CityWindow::Find(int id) const {
    return FindScreenControl(controls, id);
}

void CityWindow::Press(int id) {
    if (Widget* w = Find(id)) OnControlClick(w, nullptr);
}

void CityWindow::OpenView(int dx, int dy, bool drawn) {
    if (view) {
        SwitchPanel(view, true, drawn);
        view->visible = 1;
        return;
    }
    view = OpenLayoutPanel(layout, parent, this, controls, dx, dy);
    // A new view shows a button only once its face is drawn onto it.
    if (controls)
        for (uintptr_t v = controls->First(); v != 0; v = controls->Next())
            if (auto* b = dynamic_cast<Button*>(reinterpret_cast<Widget*>(v))) {
                if (b->enabled)
                    b->ShowNormal();
                else
                    b->ShowDisabled();
            }
    if (view && !drawn && TheResourceStore && TheResourceStore->drawList)
        TheResourceStore->drawList->RemoveValue(reinterpret_cast<uintptr_t>(view));
}

void CityWindow::CloseView(int result) {
    EndDragFrom(this);
    if (!view) return;
    view->result = result;
    DropPanel(view);
    controls = nullptr;
}

bool CityWindow::OwnButton(Widget* control) const {
    return control && view && control->parent == static_cast<const Widget*>(view) &&
           (control->id & 0xFF00) == 0x100;
}

void EnableIf(Widget* control, bool on) {
    if (!on) {
        DisableButton(control);
        return;
    }
    EnableButton(control);
    // The prices are weighed again whenever the city's values change, a storm's losses too: the
    // button under the pointer keeps its hover frame through it.
    if (auto* b = dynamic_cast<Button*>(control); b && b->hover && HoldsCapture(b)) b->ShowHover();
}

void SetSlotIcon(Widget* w, int32_t icon, bool enabled) {
    auto* b = dynamic_cast<ToggleButton*>(w);
    if (!b) return;
    GuiImage** table = icon > 0 ? IconTable(TheWin99 ? TheWin99->GetIconLayout() : nullptr, icon) : nullptr;
    b->table = table;
    b->normalIndex = 0;
    b->thirdIndex = 1;
    b->hoverIndex = 2;
    b->disabledIndex = 3;
    b->dragImage = table ? table[0] : nullptr;
    if (enabled)
        b->Enable();
    else
        b->Disable();
    // A slot left without a picture shows the window's background again, not its last one.
    auto* panel = dynamic_cast<GuiPanel*>(b->parent);
    if (!table && panel && panel->background && panel->background->surface && panel->surface) {
        const platform::RECT under{b->rect.left, b->rect.top, b->rect.right, b->rect.bottom};
        panel->surface->BltFast(b->rect.left, b->rect.top, panel->background->surface, &under,
                                platform::DDBLTFAST_NOCOLORKEY | platform::DDBLTFAST_WAIT);
    }
}

void SortItemList(LinkList& list) {
    SortItemsByClass(list);
}

void MarkPage(Widget* button) {
    ShowButtonPressed(button);
    DisableButton(button);
}
