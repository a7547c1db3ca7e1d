/*
 * Turns the point under the cursor into a hover code and a held footprint pattern. It also selects
 * and deselects cities and sub-castles, and decides which troops may be picked or targeted.
 * Selecting a building first clears the unit pick, then stamps the building's draw pattern onto
 * the battle map, opens its panel and scrolls the view to it. Deselecting stamps the erase
 * pattern, one number lower, and closes the panel. Hover tracking keeps its progress in
 * hoverCandidate, hoverCalls and hoverLocated across calls, and ForgetWorld resets these along
 * with the view's city, sub-castle and mode fields.
 */
#include "world/MapView.h"

#include "Program/GameController.h"
#include "Program/SoundEffects.h"
#include "gui/MouseCursor.h"
#include "records/City.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/city/CityPanelSwitch.h"
#include "windows/main/SidePanelLock.h"
#include "windows/main/Win11Window.h"
#include "world/BattleMap.h"
#include "world/FootprintPattern.h"

#include <algorithm>

namespace {

// How many building footprint patterns the hover search tries, indices 0 to 23.
constexpr int kHoverPatterns = 24;
// A hover candidate is confirmed on the call that brings hoverCalls to this count, which is the
// seventh call counting the one that found it.
constexpr int kHoldCalls = 7;

// The footprint pattern one of whose first width x 2 - 1 tiles is this overlay tile.
bool FindHoverPattern(uint16_t tile, int32_t& pattern, int32_t& entry) {
    for (int p = 0; p < kHoverPatterns; ++p) {
        const FootprintPattern* f = PatternAt(Footprints().building, p);
        if (!f) continue;
        // Only the first width x 2 - 1 cell tiles count, never more than the pattern has: a width
        // of 3 searches 5 entries, and a width of 0 or less searches none.
        const size_t count = std::min(f->cellTiles.size(), size_t(std::max(0, f->width * 2 - 1)));
        for (size_t e = 0; e < count; ++e)
            if (f->cellTiles[e] == tile) {
                pattern = p;
                entry = int32_t(e);
                return true;
            }
    }
    return false;
}

// Draw and erase pattern of a city by kind; 0 for a kind that is not selected.
int32_t CityPattern(const City& city, bool select) {
    // A kind 0 city's pattern grows with its scale: scale 3 draws 5 and erases 4.
    int32_t draw = 0;
    switch (city.Kind()) {
    case 0:
        draw = city.Scale() * 2 - 1;
        break;
    case 1:
        draw = 15;
        break;
    case 4:
        draw = 13;
        break;
    case 5:
        draw = 25;
        break;
    case 6:
        draw = 27;
        break;
    default:
        return 0;
    }
    // The erase pattern is always the draw pattern minus one, e.g. 15 and 14 for kind 1.
    return select ? draw : draw - 1;
}

// The same kinds that CityPattern gives a pattern for.
bool SelectableKind(int32_t kind) {
    return kind == 0 || kind == 1 || kind == 4 || kind == 5 || kind == 6;
}

// Footprints outside the building table (a level from a file, a generated city of level 0)
// stamp nothing.
void Stamp(int32_t x, int32_t y, int32_t pattern) {
    // Patterns below 1, such as the -1 of a kind 0 city of scale 0, and those from kBuilding up
    // are skipped.
    if (TheBattleMap && pattern >= 1 && pattern < FootprintTables::kBuilding)
        TheBattleMap->StampBuildingPattern(x, y, pattern);
}

int32_t TroopAttribute(const Troop* t) {
    return t->officer ? t->officer->Get(OfficerLayout::kAttribute) : 0;
}

// What selection and targeting share: a living troop on the side of the panel's mode that is not
// a structure, a beast or a follower.
bool PassesStateChecks(const Troop* t, int16_t panelMode) {
    if (t->IsGone() || TroopAttribute(t) == 2) return false;
    // A garrisoned troop passes only while the panel's mode is 1, and one in the field only while
    // it is not.
    if ((t->garrison != 0) != (panelMode == 1)) return false;
    const int32_t a = TroopAttribute(t);
    // Attributes 7 to 9 and 12 or more are refused, so 10 and 11 are the only ones above 9 that
    // get past here.
    if (a >= 12 || a == 7 || a == 8 || a == 9) return false;
    // A troop with a leader is a follower and is refused.
    return t->leader == nullptr;
}

} // namespace

void MapView::HoldHoverPattern(const MapCell& cell) {
    // Once a pattern is located nothing changes until hoverLocated is cleared, as ForgetWorld
    // does.
    if (hoverLocated) return;
    int32_t pattern = 0, entry = 0;
    // A candidate is kept as pattern + 1 so that 0 means none.
    if (hoverCandidate != 0) {
        // Calls 2 to 6 only count; the seventh checks the cell again.
        if (++hoverCalls < kHoldCalls) return;
        // The cell must still show a tile of the same pattern; otherwise the candidate is dropped,
        // and this call does not start a new one.
        if (!FindHoverPattern(cell.overlayTile, pattern, entry) || pattern + 1 != hoverCandidate) {
            hoverCandidate = 0;
            hoverCalls = 0;
            return;
        }
        hoverLocated = 1;
        // locatedPattern keeps the pattern + 1 form.
        locatedPattern = hoverCandidate;
        // The offset of entry e from the building code's anchor table comes with those tables.
        locatedX = viewX + previewX;
        locatedY = viewY + previewY;
        hoverCandidate = 0;
        hoverCalls = 0;
        return;
    }
    // With no candidate, the first matching overlay tile starts the count at 1.
    if (FindHoverPattern(cell.overlayTile, pattern, entry)) {
        hoverCandidate = pattern + 1;
        hoverCalls = 1;
    }
}

int32_t MapView::ClassifyHover(int32_t px, int32_t py) {
    GameController* c = TheGameController;
    if (c) {
        // Cleared first so that each early return of 0 leaves no stale city or sub-castle under
        // the cursor.
        c->cityUnderCursor = nullptr;
        c->subCastleUnderCursor = nullptr;
    }
    if (!TheBattleMap) return 0;
    BattleMap& map = *TheBattleMap;
    int32_t x = 0, y = 0;
    PixelToCell(px, py, 20, x, y);
    const MapCell* cell = map.CellAt(x, y);
    if (!cell) return 0;
    if (cell->cityId == 0) {
        // A building's roof and towers stand above its ground: the picture under the point names
        // the cell it belongs to.
        int32_t ox = 0, oy = 0;
        if (!FindOverlayAt(px, py, ox, oy)) return 0;
        cell = map.CellAt(ox, oy);
        if (!cell) return 0;
        if (cell->cityId == 0) {
            // Only a point that finds no city, on its own cell or on its overlay's cell, feeds the
            // hover pattern tracker.
            HoldHoverPattern(*cell);
            return 0;
        }
    }
    City* city = map.CityById(cell->cityId);
    // A cell seen fewer than twice classifies as nothing.
    if (!city || cell->sightCount < 2) return 0;
    const int32_t player = PlayerKingdom();
    int32_t code = 0;
    bool isCity = true;
    switch (cell->zoneByte) {
    case 12:
    case 14:
    case 16:
    case 18:
        code = 100;
        break;
    case 24:
    case 36: {
        isCity = false;
        // Zone 24 looks up the city's kind 4 sub-castle and zone 36 its kind 5 one; the pointer is
        // published even when it is null.
        SubCastle* sc = city->FindSubCastleOfKind(cell->zoneByte == 24 ? 4 : 5);
        if (c) c->subCastleUnderCursor = sc;
        if (!sc) return 0;
        code = cell->zoneByte == 24 ? 104 : 105;
        // Only a sub-castle of the player's own side makes its city the current one, and not while
        // everything is selectable.
        if (c && !c->everythingSelectable && sc->ownerSide == player) currentCity = city;
        break;
    }
    case 26:
        code = 101;
        break;
    case 38:
        code = 106;
        break;
    case 50:
        code = 102;
        break;
    case 51:
        code = 110;
        break;
    case 52:
        code = 103;
        break;
    case 53:
    case 54:
    case 55:
        code = 109;
        break;
    case 56:
        code = 107;
        break;
    default:
        return 0;
    }
    // Sub-castle zones leave cityUnderCursor null.
    if (isCity && c) c->cityUnderCursor = city;
    // Codes 100 to 110 are for the player's own city, and another side's city adds 100, so zone 50
    // under a foreign city gives 202. A sub-castle's code follows its city's owner, not its own.
    return city->ownerSide != player ? code + 100 : code;
}

void MapView::CentreOn(int32_t x, int32_t y) {
    // The origin is kept at or past the scroll minimum, and its row is made even by clearing the
    // low bit, so an unclamped 37 becomes 36.
    SetViewOrigin(std::max(x, scrollMinX), std::max(y, scrollMinY) & ~1);
    Redraw();
}

void MapView::SelectBuilding(City* city) {
    // A city already showing its units is not selected again.
    if (!city || city->unitsShown) return;
    // The sound plays before the kind test, so an unselectable kind still sounds.
    PlaySoundEffect(47);
    if (!SelectableKind(city->Kind())) return;
    DeselectAll();
    // The city asked for is the one opened, hovered or not.
    if (!currentCity) currentCity = city;
    Stamp(city->CellX(), city->CellY(), CityPattern(*city, true));
    GameController* c = TheGameController;
    if (c) {
        // No unit group stays current once a building is chosen.
        c->currentGroup = -1;
        RefreshGroupRows();
        c->timedFlag = 0;
    }
    // The opened city becomes the selected one: its ground is lit and marked, the last one's let go.
    MarkSelectedCity(true);
    if (c) c->selectedCity = city;
    city->ArrangeUnits(false);
    // The units around it are the city's, inside it: a click picks them, not the field's.
    if (c && city->unitsShown) c->cityPanelMode = 1;
    OpenCityPanel(city);
    buildingSelected = 1;
    const int32_t kind = city->Kind();
    // Kind 0 scrolls to 21 rows above the city, kinds 1 and 6 to 30 above, and other kinds to row
    // 0. A kind 0 city at (50, 80) centres on (40, 59), which becomes row 58 when the scroll
    // minimum allows it.
    const int32_t row = kind == 0 ? city->CellY() - 21 : (kind == 1 || kind == 6) ? city->CellY() - 30 : 0;
    CentreOn(city->CellX() - 10, row);
}

void MapView::DeselectBuilding(City* city) {
    // Only a city showing its units is deselected, the reverse of SelectBuilding's guard.
    if (!city || !city->unitsShown) return;
    PlaySoundEffect(48);
    Stamp(city->CellX(), city->CellY(), CityPattern(*city, false));
    if (GameController* c = TheGameController) c->cityPanelMode = 0;
    city->RemoveUnitFromMap();
    CloseCityPanel(city);
    buildingSelected = 0;
}

void MapView::SelectSubCastle(SubCastle* sc) {
    // Only sub-castles of kind 4 or 5 that are not showing units are taken.
    if (!sc || (sc->Kind() != 4 && sc->Kind() != 5) || sc->unitsShown) return;
    PlaySoundEffect(47);
    DeselectAll();
    const int32_t x = sc->Int(SubCastleLayout::kX), y = sc->Int(SubCastleLayout::kY);
    // Kind 4 draws 13 and kind 5 draws 25, the same patterns as cities of those kinds.
    Stamp(x, y, sc->Kind() == 4 ? 13 : 25);
    GameController* c = TheGameController;
    if (c) {
        c->currentGroup = -1;
        RefreshGroupRows();
    }
    sc->RelocateUnit(false);
    if (c) {
        c->selectedSubCastle = sc;
        c->timedFlag = 0;
    }
    OpenSubCastlePanel(sc);
    buildingSelected = 1;
    // Centres 10 columns left and 30 rows above, as for kind 1 and 6 cities.
    CentreOn(x - 10, y - 30);
}

void MapView::DeselectSubCastle(SubCastle* sc) {
    if (!sc || !sc->unitsShown) return;
    PlaySoundEffect(48);
    // Erases with 12 or 24, one below the draw pattern.
    Stamp(sc->Int(SubCastleLayout::kX), sc->Int(SubCastleLayout::kY), sc->Kind() == 4 ? 12 : 24);
    if (GameController* c = TheGameController) c->cityPanelMode = 0;
    // Here the panel closes before the unit leaves the map, the reverse of the city's order.
    CloseSubCastlePanel(sc);
    sc->RemoveUnitFromMap();
    buildingSelected = 0;
}

void MapView::SetCommandMode(int32_t, int16_t mode) {
    // Cursor shape for each mode: entry 0 is never read, and modes 6 and 7 share shape 22.
    static constexpr int kShapes[8] = {1, 20, 21, 23, 24, 25, 22, 22};
    DeselectAll();
    // Any mode is stored, but one outside 1 to 7 leaves the cursor's shape as it was; the first
    // argument is unused.
    commandMode = uint16_t(mode);
    if (TheMouseCursor && mode >= 1 && mode <= 7) TheMouseCursor->SetShapeChecked(kShapes[mode]);
    DisableSidePanelButtons();
}

bool MapView::IsSelectedLeader(const Troop* t) const {
    const GameController* c = TheGameController;
    // The leader is the current city's current unit, and only while the panel is in its city mode
    // 1.
    return c && c->cityPanelMode == 1 && currentCity && currentCity->currentUnit == t;
}

bool MapView::CanSelectTroop(const Troop* t, bool excludeLeader) const {
    const GameController* c = TheGameController;
    if (!t || !c) return false;
    // A troop without an officer, or marked not controllable, is never selectable, even when
    // everything is.
    if (t->IsGone() || !t->officer || t->officer->Get(OfficerLayout::kControllable) == 0 ||
        TroopAttribute(t) == 2)
        return false;
    if (!PassesStateChecks(t, c->cityPanelMode)) return false;
    // Everything-selectable skips the ownership tests but not the state checks above.
    if (c->everythingSelectable) return true;
    const int32_t player = PlayerKingdom();
    const int32_t policy = t->officer->Get(OfficerLayout::kPolicy);
    // Policy 0 asks for the player's own troop. Any other policy asks a field troop for a policy
    // equal to the player's kingdom, and a garrisoned troop for the player's ownership.
    if (policy == 0) {
        if (t->owner != player) return false;
    } else if (t->garrison == 0 ? policy != player : t->owner != player) {
        return false;
    }
    // Attributes 10 and 11, the only ones above 9 that PassesStateChecks lets through, need the
    // map's troopClassSwitch.
    if (!(TheBattleMap && TheBattleMap->troopClassSwitch) && TroopAttribute(t) > 9) return false;
    // With excludeLeader set, the selected city's leader is refused.
    return !(excludeLeader && IsSelectedLeader(t));
}

bool MapView::IsEnemyTarget(const Troop* t) const {
    const GameController* c = TheGameController;
    if (!t || !c || !PassesStateChecks(t, c->cityPanelMode)) return false;
    if (c->everythingSelectable) return true;
    // A troop drawn in mode 6 is never a target unless everything is selectable.
    if (t->drawingMode == 6) return false;
    // Otherwise any troop not of the player's kingdom is a target.
    return t->owner != PlayerKingdom();
}

// A carrier of kind 2 takes the current sub-castle whatever his side: a living unit that follows
// nobody.
bool MapView::SubCastleRefuses(const Troop* t) const {
    // True means refused, which also holds when no sub-castle is current.
    return !t || !currentSubCastle || t->specialKind != 2 || t->IsGone() || t->leader != nullptr;
}

void MapView::ForgetWorld() {
    // Drops every pointer into the world and every hover, selection and mode flag, so hover
    // tracking and building placement start from nothing.
    currentCity = nullptr;
    currentSubCastle = nullptr;
    hoveredObject = nullptr;
    hoverClass = 0;
    hoverCandidate = 0;
    hoverCalls = 0;
    hoverLocated = 0;
    buildingSelected = 0;
    placingBuilding = 0;
    commandMode = 0;
}
