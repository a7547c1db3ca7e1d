/*
 * Runs the panel that lists a troop list six rows at a time, with a scroll bar and buttons for the
 * corps, skills and belt pages, and owns those pages plus the equipment and info pages. ShowUnits
 * tears the panel down through ClosePanel and builds it again from the list, and every scroll,
 * focus change and list change goes through it; UpdateTroop redraws only the shown row of one
 * troop and passes its mask on to the pages. mode picks the layout (0 the Win05_1 layout, others
 * Win05) and which buttons work, subPage records whether skills (1) or belt (2) is open, and
 * equipTroop with equipRow remember the row whose equipment page is open. Pages report their close
 * through OnNotify, which re-enables what opening them disabled.
 */
#include "windows/unit/Win05Window.h"

#include "windows/city/Win80Window.h"
#include "windows/city/Win98Window.h"

#include "Program/GameController.h"
#include "Program/ScreenControls.h"
#include "engine/LinkList.h"
#include "gui/Button.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "gui/VScrollBar.h"
#include "records/City.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "windows/main/FieldText.h"
#include "windows/main/SidePanelLock.h"
#include "windows/unit/UnitDrag.h"
#include "windows/unit/UnitPanels.h"
#include "windows/unit/UnitRecords.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win10Window.h"
#include "windows/unit/Win29Window.h"
#include "windows/unit/Win32Window.h"
#include "windows/unit/Win34Window.h"
#include "windows/unit/Win99Window.h"
#include "world/MapView.h"

#include <algorithm>

namespace {

constexpr int kCorps = 0x100, kSkills = 0x101, kBelt = 0x102, kUp = 0x103, kDown = 0x110, kBar = 0x300;
// Ids from 0x104 alternate between a row's select button (even) and its mark (odd), two per row.
constexpr int kRowSelect = 0x104;
// The officer whose carried troops the rows never mark.
constexpr int32_t kUnmarkedPerson = 444;

// 0x108 gives row 2; odd ids and ids outside the six pairs give -1.
int RowOfButton(int id) {
    const int n = id - kRowSelect;
    return n >= 0 && n < 12 && n % 2 == 0 ? n / 2 : -1;
}

void Hide(Widget* w) {
    if (!w) return;
    w->visible = 0;
    w->enabled = 0;
}

} // namespace

Win05Window* UnitPanel() {
    return TheWin99 ? TheWin99->GetPanel() : nullptr;
}

void RefreshUnitPanel(Troop* troop, int mask) {
    if (Win05Window* panel = UnitPanel()) panel->UpdateTroop(troop, mask);
}

Win05Window::Win05Window(Widget* parentWidget, Window* hostWindow) : host(hostWindow), parent(parentWidget) {
    equipmentPage = new Win07Window(parentWidget, this);
    infoPage = new Win10Window(parentWidget, this);
    corpsPage = new Win29Window(parentWidget, this);
    skillsPage = new Win32Window(parentWidget, this);
    beltPage = new Win34Window(parentWidget, this);
    layoutCity = new GuiLayout("Win05.gui");
    layoutField = new GuiLayout("Win05_1.gui");
    rowLayout = new GuiLayout("Win12.gui");
}

Win05Window::~Win05Window() {
    ClosePanel();
    delete equipmentPage;
    delete infoPage;
    delete corpsPage;
    delete skillsPage;
    delete beltPage;
    // Controls made from the layouts may still wait for deletion: the layouts go after them.
    DeferDelete(layoutCity);
    DeferDelete(layoutField);
    DeferDelete(rowLayout);
}

Widget* Win05Window::Find(int id) const {
    return FindScreenControl(controls, id);
}

Troop* Win05Window::DragRowTroop() const {
    if (!TheMouseCursor) return nullptr;
    // Bits 8-11 of the drag value name the row the drag began in: 0x1203 gives row 2.
    return RowTroop(int((TheMouseCursor->dragValue >> 8) & 15));
}

void Win05Window::ClosePanel() {
    if (!panel) return;
    equipTroop = nullptr;
    list = nullptr;
    // subPage is kept, so the next ShowUnits opens the same page again.
    if (subPage == 2) beltPage->Close();
    if (subPage == 1) skillsPage->Close();
    equipmentPage->Close();
    corpsPage->Close();
    infoPage->Close();
    DropRowPanels(rowPanels, rowControls, 6);
    for (Troop*& t : rows)
        t = nullptr;
    DropPanel(panel);
    controls = nullptr;
}

void Win05Window::ShowUnits(LinkList* troops, int focus, int first, int newMode, int openCorps) {
    // The old list and count are read before ClosePanel clears list, to spot a change in the same
    // list.
    const LinkList* before = list;
    const int beforeCount = listedCount;
    UnitDragSource = nullptr;
    // Any drag under way is dropped, since its source rows are about to go.
    if (TheMouseCursor) TheMouseCursor->SetDragPayload(0, 0);
    ClosePanel();
    if (!troops) return;
    layout = newMode == 0 ? layoutField : layoutCity;
    list = troops;
    mode = uint8_t(newMode);
    const int count = troops->GetCount();
    // A troop that went in or out of the city shown: the status bar counts the same troops.
    if (troops == before && count != beforeCount)
        if (City* city = SelectedCity(); city && troops == &city->units) RefreshCityFields(city, 0x80);
    // Mode 0 with no troops leaves the panel closed.
    if (mode == 0 && count == 0) return;
    // A focus below 7 or a short list keeps the requested first row; otherwise the focus is
    // brought near the top, capped so six rows stay filled: focus 10 of 12 troops gives min(9, 6)
    // = 6.
    firstRow = int8_t((focus < 7 || count < 7) ? first : std::min(focus - 1, count - 6));
    // The preparation window's title strip stays uncovered.
    panel = OpenLayoutPanel(layout, parent, this, controls, 0, PreparationWindow() ? 36 : 0);
    if (mode == 0) {
        Hide(Find(kUp));
        Hide(Find(kDown));
        Hide(Find(kBar));
    }
    for (int r = 0; r < 6; ++r) {
        // Row r sits at control 0x201 + 2r, and its portrait uses label 2r.
        rowPanels[r] = OpenRowPanel(rowLayout, Find(0x201 + 2 * r), panel, this, rowControls[r]);
        rows[r] = nullptr;
    }
    int walked = 0;
    // Only positions firstRow to firstRow + 5 are drawn; rows past the list's end stay null.
    for (int pos = 0; pos < count; ++pos) {
        auto* t = reinterpret_cast<Troop*>(troops->GetAt(pos));
        ++walked;
        if (pos < firstRow || pos >= firstRow + 6) continue;
        DrawRow(pos - firstRow, t);
    }
    shownCount = int8_t(walked);
    listedCount = count;
    if (auto* bar = dynamic_cast<VScrollBar*>(Find(kBar))) {
        bar->SetRange(count, 6, 1);
        // The new range drew the thumb at the top: draw it again where the list stands. The corps
        // page pages by six up to the last troop, past the bar's maximum: the bar keeps that row so
        // that paging back and the arrows step from the rows shown.
        bar->SetPosition(int16_t(std::max<int>(firstRow, 0)));
    }
    // Mode 1 keeps only the corps button and mode 2 none; mode 0 reopens the sub page that was
    // open.
    if (mode == 1) {
        DisableButton(Find(kSkills));
        DisableButton(Find(kBelt));
    } else if (mode == 2) {
        DisableButton(Find(kCorps));
        DisableButton(Find(kSkills));
        DisableButton(Find(kBelt));
    } else if (subPage == 2) {
        beltPage->Show();
    } else if (subPage == 1) {
        skillsPage->Show();
    }
    if (focus > 0) {
        // focus is 1-based in the list; when its row is shown, a right click on it opens that
        // troop's equipment page.
        const int r = focus - 1 - firstRow;
        if (r >= 0 && r < 6) OnControlRightClick(Find(kRowSelect + 2 * r), nullptr);
    }
    // The corps page is reopened through the same path as its button.
    if (openCorps) OnControlClick(Find(kCorps), nullptr);
    // Rebuilt under a window's lock or a command mode (a troop went in or out), the panel waits too.
    FollowSidePanelLock();
}

void Win05Window::DrawRow(int r, Troop* t) {
    LinkList* rc = rowControls[r];
    Win99Window::ShowPortrait(t, controls, 2 * r, 0);
    rowNames[r] = t && t->officer ? t->officer->Name() : "";
    ShowFieldText(rowNames[r].c_str(), &rowFonts[r], rc, 0, 2, 12);
    if (!unitrec::OutOfPlay(t)) {
        const int32_t maxHp = t->OfficerValue(OfficerLayout::kMaxHp);
        if (maxHp > 0) {
            // Same thresholds as the troop window: 60% gives green (0, 252, 0), 30% yellow, 10%
            // red.
            const int percent = int(int64_t(t->OfficerValue(OfficerLayout::kHp)) * 100 / maxHp);
            const uint16_t c = Win99Window::StrengthColour(percent);
            ShowFieldColor(percent, uint8_t((c >> 8) & 0xF8), uint8_t((c >> 3) & 0xFC), 0, rc, 1, 0);
        }
        const int32_t maxMp = t->OfficerValue(OfficerLayout::kMaxMp);
        ShowFieldColor(maxMp > 0 ? int(int64_t(t->OfficerValue(OfficerLayout::kMp)) * 100 / maxMp) : 0, 0, 0,
                       255, rc, 2, 0);
        // All eight marks are cleared, then one green mark is drawn per carried troop, at most
        // eight.
        for (int m = 0; m < 8; ++m)
            ClearLabel(FindScreenControl(rc, 0x203 + m));
        const int carried = t->followers ? std::min(t->followers->GetCount(), 8) : 0;
        if (t->OfficerValue(OfficerLayout::kPersonNumber) != kUnmarkedPerson)
            for (int m = 0; m < carried; ++m)
                ShowFieldColor(100, 0, 255, 0, rc, 3 + m, 0);
    }
    if (PreparationWindow()) {
        // Each row's mark is button 0x105 + 2r, beside its select button.
        Widget* mark = Find(kRowSelect + 1 + 2 * r);
        // The mark only shows the choice: it takes no pointer, so passing over it cannot draw its
        // other faces over it.
        if (mark) mark->enabled = 0;
        if (t && t->OfficerValue(OfficerLayout::kMustAppear) != 0)
            ShowButtonPressed(mark);
        else if (auto* b = dynamic_cast<Button*>(mark))
            b->EraseToBackground();
    }
    // rows is what FollowList and UpdateTroop compare against.
    rows[r] = t;
}

void Win05Window::FollowList() {
    if (!panel || !list) return;
    const int count = list->GetCount();
    // The panel is kept when the count and each shown row's troop still match the list.
    bool same = count == listedCount;
    for (int r = 0; same && r < 6; ++r) {
        const int pos = firstRow + r;
        same = rows[r] == (pos < count ? reinterpret_cast<Troop*>(list->GetAt(pos)) : nullptr);
    }
    if (same) return;
    int focus = 0;
    // The troop whose equipment page is open keeps its row focused through the rebuild.
    for (int pos = 0; equipTroop && pos < count && focus == 0; ++pos)
        if (reinterpret_cast<Troop*>(list->GetAt(pos)) == equipTroop) focus = pos + 1;
    const bool corps = corpsOpen != 0;
    UnitDragSource = nullptr;
    if (TheMouseCursor) TheMouseCursor->ClearImage();
    equipTroop = nullptr;
    // The first row is clamped so a shorter list still fills six rows: first row 6 with 9 troops
    // becomes 3.
    ShowUnits(list, focus, std::clamp(int(firstRow), 0, std::max(0, count - 6)), mode, corps ? 1 : 0);
}

void Win05Window::UpdateTroop(Troop* troop, int mask) {
    if (!panel) return;
    // A null troop rebuilds the whole panel, keeping the corps page open and the focus on the open
    // equipment row.
    if (!troop) {
        UnitDragSource = nullptr;
        if (TheMouseCursor) TheMouseCursor->ClearImage();
        const bool corps = corpsOpen != 0;
        int focus = 0;
        if (equipTroop) {
            focus = equipRow + 1 + firstRow;
            equipTroop = nullptr;
        }
        ShowUnits(list, focus, firstRow, mode, corps ? 1 : 0);
        return;
    }
    int r = 0;
    // The search ends at the first empty row, so only shown troops are redrawn.
    while (r < 6 && rows[r] && rows[r] != troop)
        ++r;
    if (r == 6 || rows[r] != troop || unitrec::OutOfPlay(troop)) return;
    // Bits 1 and 2 redraw the row; bit 1 refreshes equipment info and the info page, 2 the
    // equipment, 4 the skills, 8 the belt; the corps page always gets the mask.
    if (mask & 3) DrawRow(r, troop);
    if (mask & 1) {
        equipmentPage->RefreshInfo(troop);
        infoPage->Refresh(troop);
    }
    if (mask & 2) equipmentPage->RefreshForTroop(troop);
    if (mask & 4) {
        skillsPage->RefreshRow(troop, r);
        equipmentPage->RefreshSkills(troop);
    }
    if (mask & 8) {
        beltPage->RefreshRow(troop, r);
        equipmentPage->RefreshItems(troop);
    }
    corpsPage->RefreshRow(troop, r, mask);
}

void Win05Window::SubPagesOn(bool on) {
    skillsPage->Switch(on);
    beltPage->Switch(on);
}

void Win05Window::CloseSubPage() {
    if (subPage == 1) skillsPage->Close();
    if (subPage == 2) beltPage->Close();
}

void Win05Window::ShowEquipment(Troop* troop, int row) {
    equipTroop = troop;
    equipRow = int8_t(row);
    if (mode == 2) {
        infoPage->Show(troop, 0, 0);
        return;
    }
    equipmentPage->Close();
    equipmentPage->Show(troop);
}

void Win05Window::OnControlPress(Widget* control, Point*) {
    if (!control || control->id != kBar) return;
    if (auto* bar = dynamic_cast<VScrollBar*>(control)) ShowUnits(list, 0, bar->position, mode, 0);
}

void Win05Window::OnControlClick(Widget* control, Point*) {
    if (!control || !panel) return;
    const int id = control->id;
    switch (id) {
    case kCorps:
        corpsPage->Show(list, 0);
        // The panel and the sub pages stay off until the corps page reports its close in OnNotify.
        panel->enabled = 0;
        SubPagesOn(false);
        corpsOpen = 1;
        return;
    case kSkills:
    case kBelt: {
        // Pressing the open page's button closes it; the other button closes the open page and
        // shows its own. With skills open, Skills closes it and Belt swaps to the belt page.
        const uint8_t was = subPage;
        CloseSubPage();
        subPage = 0;
        if (id == kSkills && was != 1) {
            skillsPage->Show();
            subPage = 1;
        }
        if (id == kBelt && was != 2) {
            beltPage->Show();
            subPage = 2;
        }
        return;
    }
    case kUp:
    case kDown:
        if (auto* bar = dynamic_cast<VScrollBar*>(Find(kBar))) {
            if (id == kUp)
                bar->StepBack();
            else
                bar->StepForward();
            // The bar's new position becomes the first row of a full rebuild.
            ShowUnits(list, 0, bar->position, mode, 0);
        }
        return;
    default:
        break;
    }
    const int r = RowOfButton(id);
    if (r < 0 || !rows[r]) return;
    // During the preparation the row buttons only mark troops.
    if (Win80Window* preparation = PreparationWindow()) {
        ToggleChosen(r, preparation);
        return;
    }
    // Rows of mode 2 select nothing.
    if (mode == 2) return;
    if (TheGameController && TheGameController->gameScreen)
        TheGameController->gameScreen->SelectUnit(rows[r]);
}

// During the preparation a row's button marks its troop for the battle, up to the campaign's
// quota, or takes the mark away.
void Win05Window::ToggleChosen(int r, Win80Window* preparation) {
    Troop* t = rows[r];
    if (!t || !t->officer) return;
    Widget* mark = Find(kRowSelect + 1 + 2 * r);
    // A marked troop is unmarked whatever the count; an unmarked one is marked with 2 only while
    // the count is below the quota: with a quota of 5 and five chosen, nothing changes.
    if (t->OfficerValue(OfficerLayout::kMustAppear) != 0) {
        t->officer->Set(OfficerLayout::kMustAppear, 0);
        if (auto* b = dynamic_cast<Button*>(mark)) b->EraseToBackground();
        ShowButtonNormal(mark);
        preparation->RefreshCount();
    } else if (preparation->RefreshCount() < preparation->Quota()) {
        t->officer->Set(OfficerLayout::kMustAppear, 2);
        ShowButtonPressed(mark);
        preparation->RefreshCount();
    }
}

void Win05Window::OnControlRightClick(Widget* control, Point*) {
    if (!control || !panel) return;
    const int r = RowOfButton(control->id);
    if (r < 0 || !rows[r]) return;
    ShowEquipment(rows[r], r);
    // Corps, skills and belt stay disabled until the equipment or info page reports its close.
    DisableButton(Find(kCorps));
    DisableButton(Find(kSkills));
    DisableButton(Find(kBelt));
    SubPagesOn(false);
}

void Win05Window::OnControlHover(Widget* control, Point*) {
    if (!control || control->id != kBar) return;
    // Hovering rebuilds only when the bar's position differs from the first row shown.
    if (auto* bar = dynamic_cast<VScrollBar*>(control); bar && bar->position != firstRow)
        ShowUnits(list, 0, bar->position, mode, 0);
}

void Win05Window::OnControlRelease(Widget* control, Point*) {
    if (!control) return;
    const int r = RowOfButton(control->id);
    if (r < 0 || !rows[r]) return;
    // The troop dragged from another row, found from the drag value, is dropped on this row's
    // troop.
    Win99Window::DropOnTroop(rows[r], DragRowTroop(), mode);
}

void Win05Window::OnNotify(Window* child, int) {
    if (!panel) return;
    if (child == corpsPage) {
        panel->enabled = 1;
        SubPagesOn(true);
        corpsOpen = 0;
        // Closed by Esc under a window's lock or a command mode: the panel still waits.
        FollowSidePanelLock();
        return;
    }
    if (child == equipmentPage || child == infoPage) {
        // Buttons come back as the mode allows: all three in mode 0, corps only in mode 1, none in
        // mode 2.
        if (mode == 0) {
            EnableButton(Find(kCorps));
            EnableButton(Find(kSkills));
            EnableButton(Find(kBelt));
        } else if (mode == 1) {
            EnableButton(Find(kCorps));
        }
        SubPagesOn(true);
        FollowSidePanelLock();
        // The row that had the page open is redrawn, then the remembered troop is forgotten.
        if (equipTroop && equipRow >= 0 && equipRow < 6 && rows[equipRow]) DrawRow(equipRow, rows[equipRow]);
        equipTroop = nullptr;
    }
}

int Win05Window::NextRowKey() {
    // 0 tells the caller the key was not used: no equipment page is open.
    if (!equipTroop) return 0;
    UnitDragSource = nullptr;
    if (TheMouseCursor) TheMouseCursor->ClearImage();
    int r = equipRow + 1;
    // The next row wraps to row 0 past row 5 or at an empty row, so from row 5 the page moves to
    // row 0.
    if (r > 5 || !rows[r]) r = 0;
    if (r != equipRow && rows[r]) ShowEquipment(rows[r], r);
    return 1;
}

int Win05Window::PressButtonKey(int n) {
    if (!panel) return 0;
    Widget* button = Find(0x100 + n);
    // Keys 0-2 press the corps, skills or belt button only when it is enabled; the key counts as
    // used whenever the panel is open.
    if (n >= 0 && n <= 2 && button && button->enabled) {
        ShowButtonNormal(button);
        OnControlClick(button, nullptr);
    }
    return 1;
}

int Win05Window::SwitchSubPageKey() {
    // From no page or the belt page the key opens skills; from skills it opens belt, which closes
    // skills.
    return PressButtonKey(subPage == 0 || subPage == 2 ? 1 : 2);
}
