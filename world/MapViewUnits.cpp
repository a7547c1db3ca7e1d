/*
 * Picks troops on the map one by one or with a dragged box, and clears the pick. Picked troops
 * live in the game controller's selection list, six at most, and each of them and its followers
 * carry a selected flag. A carrier with specialKind 1 or 2 is attached to the current city or
 * sub-castle, and that building's carrierMark is set. DeselectAll undoes the flags, marks what
 * carriers held and drops their attachments; SelectUnit without Ctrl and BoxSelect call it first.
 * Both pick paths play a selection sound and show the picked units in the unit panel unless a city
 * is selected.
 */
#include "windows/unit/Win05Window.h"
#include "world/MapView.h"

#include "Program/BannerWindow.h"
#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/SoundEffects.h"
#include "engine/LinkList.h"
#include "gui/MouseCursor.h"
#include "platform/CRand.h"
#include "platform/Window.h"
#include "records/City.h"
#include "records/ScenarioData.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "windows/main/Win11Window.h"
#include "world/BattleMap.h"

#include <algorithm>

namespace {

// Ctrl-adding past this count is ignored, and the box stops once it is reached.
constexpr int kMaxSelected = 6;

void MarkWithFollowers(Troop* t, uint8_t mark) {
    // Followers take the same mark as their leader.
    t->selected = mark;
    if (t->followers)
        for (uintptr_t v = t->followers->First(); v != 0; v = t->followers->Next())
            reinterpret_cast<Troop*>(v)->selected = mark;
}

bool QuietKind(const Troop* t) {
    const int32_t k = t->OfficerKind();
    // These officer kinds are quiet; a pick made only of them plays a call instead of a voice.
    return k == 13 || k == 17 || k == 18 || k == 70;
}

// Beasts and spirits answer with their own calls, soldiers with voices.
void PlaySelectionSound(bool allQuiet) {
    // Quiet picks play one of effects 4 to 9, others one of 81 to 88.
    PlaySoundEffect(allQuiet ? 4 + platform::rand() % 6 : 81 + platform::rand() % 8);
}

LinkList* SelectedGenerals() {
    // Null without a map or a scenario; callers then skip the generals.
    return TheBattleMap && TheBattleMap->scenario ? &TheBattleMap->scenario->selectedGenerals : nullptr;
}

// Marks the city or sub-castle the carrier holds, looked up among the stage's cities: a building
// gone since it was taken is not written to.
void MarkHeld(const Troop* t) {
    if (!TheBattleMap || !t->attachedObject) return;
    // A sub-castle's list entry is its address, which is its root object's.
    const auto held = reinterpret_cast<uintptr_t>(t->attachedObject);
    // Stops at the first match: kind 0 compares the city itself, and kind 1 searches each city's
    // sub-castle list for the address.
    for (City* city : TheBattleMap->cities) {
        if (!city) continue;
        if (t->attachedKind == 0 && t->attachedObject == city) {
            city->carrierMark = 1;
            return;
        }
        // Contains leaves the list's walking place alone: a caller may be walking it.
        if (t->attachedKind == 1 && city->subCastles.Contains(held)) {
            static_cast<SubCastle*>(t->attachedObject)->carrierMark = 1;
            return;
        }
    }
}

} // namespace

bool MapView::AttachToCarrier(Troop* t) {
    if (!t) return false;
    // specialKind 1 takes the current city and specialKind 2 the current sub-castle.
    if (t->specialKind == 1 && currentCity) {
        t->attachedObject = currentCity;
        t->attachedKind = 0;
    } else if (t->specialKind == 2 && currentSubCastle) {
        t->attachedObject = currentSubCastle;
        t->attachedKind = 1;
    } else {
        // Otherwise, or with nothing current, the old attachment stays as it is.
        return false;
    }
    return true;
}

void MapView::MarkAttached(const Troop* t) {
    MarkHeld(t);
    // Also sets the controller's attachPending, the same flag BoxSelect sets when a city is
    // selected.
    if (GameController* c = TheGameController) c->attachPending = 1;
}

void MapView::SelectUnit(Troop* t) {
    GameController* c = TheGameController;
    if (!t || !c || !c->selection) return;
    // The clicked troop becomes the hovered object whatever follows.
    hoveredObject = t;
    LinkList& list = *c->selection;
    // Ctrl counts as held when the high bit of its key state is set.
    const bool ctrl = (platform::GetKeyState(platform::VK_CONTROL) & 0x8000) != 0;
    if (ctrl) {
        // Ctrl on a picked troop removes it and its followers from the pick, the focus list and
        // currentTroop; emptying the list ends the selection.
        if (list.ContainsPtr(uintptr_t(t))) {
            MarkWithFollowers(t, 0);
            list.RemoveValue(uintptr_t(t));
            if (c->focusList) c->focusList->RemoveValue(uintptr_t(t));
            if (c->currentTroop == t) c->currentTroop = nullptr;
            if (list.GetCount() == 0) c->selectionActive = 0;
        } else if (list.GetCount() < kMaxSelected) {
            MarkWithFollowers(t, 1);
            list.Add(uintptr_t(t));
            c->selectionActive = 1;
        }
    } else {
        // Without Ctrl the click replaces the whole pick.
        DeselectAll();
        MarkWithFollowers(t, 1);
        list.Add(uintptr_t(t));
        c->selectionActive = 1;
    }
    // Group state is reset only when the pick became empty.
    if (!c->selectionActive) {
        c->currentGroup = -1;
        RefreshGroupRows();
    }
    // A troop just removed has selected 0, so it is neither attached nor made current.
    if (t->selected && AttachToCarrier(t)) MarkAttached(t);
    if (t->selected) c->currentTroop = t;
    PlaySelectionSound(QuietKind(t));
    // A live pick forgets the last order point.
    if (c->selectionActive) c->lastOrderX = c->lastOrderY = -1;
    // The unit panel is left alone while a city is selected.
    if (Win05Window* panel = UnitPanel(); panel && !c->selectedCity)
        panel->ShowUnits(c->selection, 0, 0, 0, 0);
}

void MapView::BoxSelect() {
    GameController* c = TheGameController;
    if (!c || !c->selection || !TheBattleMap) return;
    // Editor keys turn box picking off.
    if (TheScreenSettings && TheScreenSettings->editorKeys) return;
    // The old pick goes even if the box finds nobody.
    DeselectAll();
    c->currentGroup = -1;
    c->mapLock = 0;
    BattleMap& map = *TheBattleMap;
    const int32_t left = std::min(c->dragStartX, c->dragEndX), right = std::max(c->dragStartX, c->dragEndX);
    const int32_t top = std::min(c->dragStartY, c->dragEndY), bottom = std::max(c->dragStartY, c->dragEndY);
    // Columns are 40 pixels wide, and the first 20 pixels still belong to the view's own column.
    // With viewX 10, pixel 15 gives column 10 and pixel 100 gives 10 + 1 + 80 / 40 = 13.
    auto column = [&](int32_t x) { return x < 20 ? viewX : viewX + 1 + (x - 20) / 40; };
    const int32_t x0 = column(left), x1 = std::min(column(right), map.width);
    // Rows are 20 pixels high and the view's row is viewY / 2, so with viewY 30 a top of 45 starts
    // at row 17.
    const int32_t y0 = viewY / 2 + top / 20;
    // The bottom reaches 3 rows further, up to half the map's rows, and that row itself is not
    // searched, while the last column is.
    const int32_t y1 = std::min(viewY / 2 + 3 + bottom / 20, map.rows / 2);
    LinkList& list = *c->selection;
    bool allQuiet = true;
    for (int32_t y = y0; y < y1 && list.GetCount() < kMaxSelected; ++y)
        for (int32_t x = x0; x <= x1 && list.GetCount() < kMaxSelected; ++x)
            for (uintptr_t v = map.FirstObjectAt(x, y); v != 0 && list.GetCount() < kMaxSelected;
                 v = map.NextObjectAt()) {
                Troop* t = reinterpret_cast<Troop*>(v);
                // An object counts only at its own cell and only once.
                if (t->cellX != x || t->cellY != y || list.ContainsPtr(v) || !CanSelectTroop(t, false))
                    continue;
                MarkWithFollowers(t, 1);
                // The return is not checked and the held building is not marked here; when a city
                // is selected, both current buildings are marked below instead.
                AttachToCarrier(t);
                list.Add(v);
                if (LinkList* generals = SelectedGenerals(); generals && t->officer)
                    generals->Add(uintptr_t(t->officer));
                // allQuiet stays true only if every picked troop is quiet.
                allQuiet = allQuiet && QuietKind(t);
            }
    if (list.GetCount() > 0) {
        PlaySelectionSound(allQuiet);
        if (TheMouseCursor) TheMouseCursor->SetShapeChecked(3);
        c->selectionActive = 1;
        c->groupCommandMode = 0;
        if (c->selectedCity) {
            c->attachPending = 1;
            if (currentCity) currentCity->carrierMark = 1;
            if (currentSubCastle) currentSubCastle->carrierMark = 1;
        }
    }
    if (c->auxPanel) c->auxPanel->NoOpGroupHook(-1);
    c->lastOrderX = c->lastOrderY = -1;
    if (Win05Window* panel = UnitPanel(); panel && list.GetCount() > 0 && !c->selectedCity)
        panel->ShowUnits(c->selection, 0, 0, 0, 0);
    // No group is current any more, even when the box met nobody.
    RefreshGroupRows();
}

void MapView::DeselectAll() {
    GameController* c = TheGameController;
    if (!c) return;
    // The unit panel closes, and the current troop, generals and group are dropped, even when
    // nothing was picked.
    if (Win05Window* panel = UnitPanel(); panel && !c->selectedCity) panel->ClosePanel();
    c->currentTroop = nullptr;
    if (LinkList* generals = SelectedGenerals()) generals->RemoveAll();
    c->currentGroup = -1;
    // With no active pick the troops' flags are not touched.
    if (!c->selectionActive) return;
    if (TheMouseCursor) TheMouseCursor->SetShapeChecked(1);
    if (c->selection) {
        for (uintptr_t v = c->selection->First(); v != 0; v = c->selection->Next()) {
            Troop* t = reinterpret_cast<Troop*>(v);
            MarkWithFollowers(t, 0);
            // A carrier gives back what it held, and that is marked again.
            if (t->specialKind != 0) MarkHeld(t);
            // Cleared only after MarkHeld, which reads the attachment.
            t->attachedObject = nullptr;
        }
        c->selection->RemoveAll();
    }
    c->selectionActive = 0;
    c->groupCommandMode = 0;
}
