/*
 * Selects and deselects troops and turns minimap clicks into view moves and orders. DeselectTroop
 * takes a troop out of the selection, the focus list and all ten hot-key groups, and resets any
 * group it empties. MinimapPointToCell turns a screen point into a map cell. ClickSelect moves the
 * view to that cell, and DragSelect sends the selection, or the marked units in the player's
 * cities, there. Leaving group command mode lets its city and sub-castle targets go.
 */
#include "Program/GameController.h"

#include "Program/SoundEffects.h"
#include "engine/LinkList.h"
#include "gui/GuiMessage.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "net/TroopCommands.h"
#include "platform/CRand.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/main/Win11Window.h"
#include "windows/unit/Win05Window.h"
#include "world/MapView.h"

#include <algorithm>

namespace {
// RemoveValue is repeated until it fails, so a troop listed twice leaves completely; the result
// says whether any copy was found.
bool RemoveEvery(LinkList* list, Troop* troop) {
    if (!list) return false;
    bool removed = false;
    while (list->RemoveValue(reinterpret_cast<uintptr_t>(troop)))
        removed = true;
    return removed;
}
// Every selected unit of the list is marked to leave for the cell.
void MarkSelectedUnits(LinkList& units, int32_t x, int32_t y) {
    // Only selected units get the goal, and each one's officer is marked for deployment; the row
    // is stored as the caller passes it.
    for (Troop* t : ListValues<Troop>(units)) {
        if (!t->selected) continue;
        t->goalX = int16_t(x);
        t->goalY = int16_t(y);
        if (t->officer) t->officer->deployMark = 1;
    }
}
// The group command's targets are let go; a selection of units waiting inside goes with them.
void LeaveGroupCommandMode(GameController& c) {
    c.LeaveGroupTargets();
    c.groupCommandMode = 0;
    c.groupTargetA = c.groupTargetB = nullptr;
    c.selectedCity = nullptr;
    c.gameScreen->hoveredObject = nullptr;
    // A selection whose first troop has a nonzero garrison is dropped along with the targets, and
    // the current group is cleared.
    if (c.selectionActive && c.selection && c.selection->GetCount() > 0 &&
        reinterpret_cast<Troop*>(c.selection->GetAt(0))->garrison != 0) {
        c.gameScreen->DeselectAll();
        c.currentGroup = -1;
        RefreshGroupRows();
    }
}
} // namespace

void GameController::LeaveGroupTargets() {
    if (!gameScreen) return;
    gameScreen->DeselectBuilding(static_cast<City*>(groupTargetA));
    gameScreen->DeselectSubCastle(static_cast<SubCastle*>(groupTargetB));
}

void GameController::DeselectTroop(Troop* troop) {
    if (!troop) return;
    // A selected troop also leaves the focus list and currentTroop. An emptied selection turns
    // selectionActive off and closes a shown unit panel, unless group command mode is 1.
    if (troop->selected) {
        troop->selected = 0;
        RemoveEvery(selection, troop);
        if (focusList) RemoveEvery(focusList, troop);
        if (currentTroop == troop) currentTroop = nullptr;
        if (selection && selection->GetCount() == 0) selectionActive = 0;
        if (Win05Window* panel = UnitPanel(); panel && panel->Shown()) {
            panel->UpdateTroop(nullptr, 0);
            if (selection && selection->GetCount() == 0 && groupCommandMode != 1) panel->ClosePanel();
        }
    } else {
        // A troop whose selected byte was cleared elsewhere must not stay behind in the list.
        RemoveEvery(selection, troop);
    }
    // Every group is searched: a stale group byte must not leave the troop behind in another one.
    for (int group = 0; group < 10; ++group) {
        LinkList* list = groups[group];
        if (!RemoveEvery(list, troop)) continue;
        GroupHeader* header = groupHeaders[group];
        // The member count drops only while it is positive. A group left empty has its header
        // reset and clears currentGroup, even when it was not the current one.
        if (header && header->memberCount > 0) --header->memberCount;
        if (list->GetCount() != 0) continue;
        if (header) *header = GroupHeader{};
        currentGroup = -1;
    }
    RefreshGroupRows();
    troop->hotKeyGroup = -1;
}

int GameController::MinimapPointToCell(const GuiMessage* point, int32_t cell[2]) const {
    if (!point || !gameScreen) return 0;
    const MapView& v = *gameScreen;
    // The map's cells sit where the minimap picture placed them.
    const int32_t left = minimapAreaX + 25 + v.minimapLeft, top = minimapAreaY + 27 + v.minimapTop;
    const int32_t width = v.minimapWidth, height = v.minimapHeight;
    const int32_t x = point->point.x, y = point->point.y;
    if (width <= 0 || height <= 0 || x < left || x >= left + width || y < top || y >= top + height) return 0;
    // Example: a click 70 pixels in on a minimap 140 wide over a map 200 wide gives 70 * 200 / 140
    // = 100; the clamp keeps cells within 0 to size - 1.
    cell[0] = std::clamp((x - left) * v.mapWidth / width, 0, std::max(0, v.mapWidth - 1));
    cell[1] = std::clamp((y - top) * v.mapHeight / height, 0, std::max(0, v.mapHeight - 1));
    return 1;
}

void GameController::ClickSelect(const GuiMessage* point) {
    if (!gameScreen || gameScreen->placingBuilding || !gameScreen->clickReady) return;
    MapView& v = *gameScreen;
    if (groupCommandMode == 1) LeaveGroupCommandMode(*this);
    int32_t cell[2];
    if (!MinimapPointToCell(point, cell)) return;
    // The origin puts the clicked cell about 10 columns and 28 rows from the top left, kept inside
    // the map; & ~1 makes the row even.
    const int32_t y = std::max(0, std::min(cell[1] - 28, v.mapHeight - MapView::kViewRows)) & ~1;
    const int32_t x = std::max(0, std::min(cell[0] - 10, v.mapWidth - MapView::kViewColumns));
    v.SetViewOrigin(x, y);
    viewLeft = x;
    viewRight = x + MapView::kViewColumns;
    viewTop = y;
    viewBottom = y + MapView::kViewRows;
    v.OnClickSelect();
    v.Redraw();
}

void GameController::DragSelect(const GuiMessage* point) {
    if (!gameScreen || gameScreen->placingBuilding || !selectionActive) return;
    int32_t cell[2];
    if (!MinimapPointToCell(point, cell)) return;
    gameScreen->clickReady = 1;
    // The row is halved for the commands, matching the 2 * cellY used when placing troops.
    const int32_t x = cell[0], y = cell[1] / 2;
    // Outside city selection, each selected troop only gets a move command: no sound plays and
    // group command mode is left as it is.
    if (selectionInCities == 0) {
        if (selection)
            for (int i = 0; i < selection->GetCount(); ++i)
                NetCmd02(reinterpret_cast<Troop*>(selection->GetAt(i)), x, y);
        return;
    }
    // The selected units waiting in the player's cities and sub-castles leave for the target.
    if (Kingdom* player = TroopKingdom(PlayerKingdom()))
        for (City* city : ListValues<City>(player->cities)) {
            // Each marked city or sub-castle gets markedMode 3 and a zero order, even if none of
            // its units are selected.
            if (city->markedMode != 0) {
                MarkSelectedUnits(city->units, x, y);
                city->markedMode = 3;
                city->deployOrder = 0;
            }
            for (SubCastle* sub : ListValues<SubCastle>(city->subCastles))
                if (sub->markedMode != 0) {
                    MarkSelectedUnits(sub->units, x, y);
                    sub->markedMode = 3;
                    sub->sortieOrder = 0;
                }
        }
    if (groupCommandMode == 1) {
        LeaveGroupCommandMode(*this);
        if (Win05Window* panel = UnitPanel(); panel && selectionActive && selection)
            panel->ShowUnits(selection, 0, 0, 0, 0);
    }
    // One of eight sound effects, 81 to 88, is played.
    PlaySoundEffect(81 + platform::rand() % 8);
    selectionInCities = 0;
    cityOrderCounter = 0;
}

void GameController::BeginBuildingPlacement(int32_t kind) {
    if (!gameScreen) return;
    // placingBuilding makes ClickSelect and DragSelect return at once until it is cleared.
    gameScreen->placingBuilding = 1;
    gameScreen->buildingKind = kind;
    gameScreen->LoadConstructAnimation();
    placementState = 0;
    gameScreen->clickReady = 1;
    // The building window keeps the map area locked: the map panel holds the mouse until the
    // placement ends.
    if (TheMouseCursor && gameScreen->panel) TheMouseCursor->Capture(gameScreen->panel);
}

const uint8_t* GameController::FindTextBlockByKey(int32_t key) const {
    // Searches 300 slots in order and returns the first block with the key, skipping empty slots;
    // no match gives null.
    for (int i = 0; i < 300; ++i)
        if (textBlocks[i] && textBlockKeys[i] == key) return textBlocks[i];
    return nullptr;
}
