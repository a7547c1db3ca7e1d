/*
 * Raises a city to its next size and reworks the map, its gates and its towers to match.
 * ApplyUpgrade reads the current scale and goes on only for sizes 1 to 3. It retiles the owned
 * cells in a window around the city, restyles its gates and stamps the building's picture. It then
 * stores size + 1, releases and respawns the garrison, and refits each tower through
 * TakeTowerTemplate. Retiling, gates and the building stamp all key on the size being left; towers
 * key on the new one.
 */
#include "Program/GameController.h"
#include "Program/SoundEffects.h"
#include "records/City.h"
#include "records/CityWorks.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/CastleGate.h"
#include "troops/SoldierTypeColumns.h"
#include "troops/Troop.h"
#include "windows/city/Win18Window.h"
#include "windows/city/Win98Window.h"
#include "world/BattleMap.h"
#include "world/FootprintPattern.h"
#include "world/MapCell.h"
#include "world/MapView.h"

#include <algorithm>
#include <cstring>

namespace {
// Sizes run 1 to 4, so only sizes 1 to 3 can be raised, and the tower pattern size is capped here.
constexpr int32_t kLargestSize = 4;
// Every tower's soldier type is read from this template, and sizes without a template of their own
// fall back to it.
constexpr int32_t kTowerTemplate = 453;

// A tile range of one cell field that an upgrade from a size moves by a shift.
struct Retile {
    // The size being left, not the one reached: ApplyUpgrade matches rows against Scale() before
    // it stores size + 1.
    int32_t size;
    // A pointer to member, so one table can move tiles in any of the three cell fields.
    uint16_t MapCell::*field;
    // Inclusive bounds of the tile range that moves.
    uint16_t first, last;
    // Added in 16-bit arithmetic. For example, a size-1 ground tile 0x2638 lies in 0x2637..0x263F
    // and becomes 0x2638 - 0x24 = 0x2614.
    int32_t shift;
};
// Rows are tried in order. Each matching row reads the tile as earlier rows of the same size left
// it.
constexpr Retile kRetiles[] = {
    {1, &MapCell::groundTile, 0x2637, 0x263F, -0x24},   {1, &MapCell::layerTile, 0x3B70, 0x3B8F, -0x20},
    {1, &MapCell::layerTile, 0x2FAC, 0x30EF, -0x57C},   {1, &MapCell::layerTile, 0x5970, 0x5B1F, -0x360},
    {1, &MapCell::overlayTile, 0x147C, 0x155F, -0x1C8}, {2, &MapCell::groundTile, 0x2613, 0x261B, -0x12},
    {2, &MapCell::layerTile, 0x3B50, 0x3B6F, -0x40},    {2, &MapCell::layerTile, 0x2A30, 0x2B73, +0x144},
    {2, &MapCell::layerTile, 0x5610, 0x57BF, -0x1B0},   {2, &MapCell::overlayTile, 0x12B4, 0x1397, -0x804},
    {3, &MapCell::layerTile, 0x3B10, 0x3B2F, +0x20},    {3, &MapCell::layerTile, 0x2B74, 0x2CB7, +0x144},
    {3, &MapCell::layerTile, 0x5460, 0x560F, +0x360},   {3, &MapCell::overlayTile, 0xAB0, 0xB93, +0x8E8},
};

// The test is half-open, and it is false when there is no controller or game screen.
bool InView(int32_t x, int32_t y) {
    const MapView* view = TheGameController ? TheGameController->gameScreen : nullptr;
    return view && view->viewX <= x && x < view->viewX + MapView::kViewColumns && view->viewY <= y &&
           y < view->viewY + MapView::kViewRows;
}
// Each castle gate takes the level of the size being left (1 -> 0, 2 -> 3, 3 -> 2) and shows
// that level's picture in its present state.
void RaiseGates(LinkList& gates, int32_t size) {
    // Index 0 is never used, because RaiseGates rejects sizes outside 1..3 before reading the
    // table.
    constexpr int32_t kGateLevel[4] = {-1, 0, 3, 2};
    const int32_t level = size >= 1 && size <= 3 ? kGateLevel[size] : -1;
    if (level < 0) return;
    // Walks the list with its own First/Next cursor, so nothing else may iterate the same list
    // during the loop.
    for (uintptr_t v = gates.First(); v != 0; v = gates.Next()) {
        auto* gate = reinterpret_cast<CastleGate*>(v);
        // A gate whose direction has no layout at this level keeps its old style and picture.
        if (!CastleGate::ValidLayout(gate->direction, level)) continue;
        gate->style = level;
        // A gate with openState above 2 takes the new style but gets no new picture stamped.
        if (gate->openState > 2) continue;
        // Rows are doubled to map rows, as for towers. The pattern index is level*6 + direction*3
        // + openState, so level 3, direction 1, state 2 gives 23.
        TheBattleMap->StampPattern(
            gate->cellX, 2 * gate->cellY,
            PatternAt(Footprints().door, level * 6 + gate->direction * 3 + gate->openState));
    }
}
} // namespace

// Sizes outside 2 to 4 fall back to the base tower template.
int32_t TowerTemplateForSize(int32_t size) {
    switch (size) {
    case 2:
        return 462;
    case 3:
        return 463;
    case 4:
        // Size 4 uses template 489 only when the template table returns a block for it.
        return GeneralTemplate(489) ? 489 : kTowerTemplate;
    default:
        return kTowerTemplate;
    }
}

// A tower without an officer is left as it is.
void TakeTowerTemplate(Troop& tower, int32_t size) {
    if (!tower.officer) return;
    if (const uint8_t* block = GeneralTemplate(TowerTemplateForSize(size)))
        std::memcpy(tower.officer->block, block, OfficerLayout::kSize);
    // Without the tower template the tower keeps the bow it has rather than a soldier type of none.
    const uint8_t* base = GeneralTemplate(kTowerTemplate);
    if (!base) return;
    int32_t type = 0;
    // The soldier type comes from the base template whatever the size. A missing size template
    // leaves the officer block alone, but the type is still reset.
    std::memcpy(&type, base + OfficerLayout::kSoldierType, 4);
    tower.baseType = tower.currentType = type;
    // Range and missile are taken from the soldier-type table's columns for that type and narrowed
    // to the troop's fields.
    tower.rangeStart = static_cast<int16_t>(SoldierTypeValue(type, SoldierColumn::kRangeStart));
    tower.rangeEnd = static_cast<int16_t>(SoldierTypeValue(type, SoldierColumn::kRangeEnd));
    tower.missileKind = static_cast<uint8_t>(SoldierTypeValue(type, SoldierColumn::kMissile));
}

void City::ComputeUpgradeArea() {
    // Without a battle map both limits are 0, so every bound clamps to 0 and the area is empty.
    const int32_t right = TheBattleMap ? TheBattleMap->width - 1 : 0;
    const int32_t bottom = TheBattleMap ? TheBattleMap->rows - 1 : 0;
    const int32_t x = CellX(), y = CellY();
    // The area is 50 columns either side and 120 rows above and below, clamped to the map: a city
    // at x=30 on a 200-wide map gives 0..80. std::max keeps clamp's upper bound at or above 0.
    areaBounds[0] = std::clamp(x - 50, 0, std::max(0, right));
    areaBounds[1] = std::clamp(y - 120, 0, std::max(0, bottom));
    areaBounds[2] = std::clamp(x + 50, 0, std::max(0, right));
    areaBounds[3] = std::clamp(y + 120, 0, std::max(0, bottom));
}

// The size is the one being left. Cells whose tiles lie outside every row for that size stay
// unchanged.
void City::RetileUpgradeCell(MapCell& cell, int32_t size) {
    for (const Retile& r : kRetiles) {
        if (r.size != size) continue;
        uint16_t& tile = cell.*r.field;
        if (tile >= r.first && tile <= r.last) tile = static_cast<uint16_t>(tile + r.shift);
    }
}

// Returns 1 after an upgrade, and 0 with nothing changed when the scale is outside 1..3.
int32_t City::ApplyUpgrade() {
    const int32_t size = Scale();
    // Every table the upgrade reads ends at the largest size.
    if (size < 1 || size >= kLargestSize) return 0;
    const int32_t x = CellX(), y = CellY();
    // The sound plays only when the cell six rows below the city is on screen.
    if (InView(x, y + 6)) PlaySoundEffect(55);

    // The bounds must be refreshed before the loop, which reads them.
    ComputeUpgradeArea();
    if (TheBattleMap) {
        for (int32_t row = areaBounds[1]; row < areaBounds[3]; ++row)
            for (int32_t col = areaBounds[0]; col < areaBounds[2]; ++col) {
                MapCell* cell = TheBattleMap->CellAt(col, row);
                // Only cells marked ownerSide + 100 are retiled, the same mark the tower stamp
                // below writes.
                if (cell && cell->ownerMark == ownerSide + 100) RetileUpgradeCell(*cell, size);
            }
        RaiseGates(gates, size);
        // The picture index is old size*2 plus one when units are shown: size 2 with units gives
        // 5.
        TheBattleMap->StampBuildingPattern(x, y, size * 2 + (unitsShown ? 1 : 0));
    }
    // The new scale is stored only after retiling, the gates and the stamp, which all keyed on the
    // old size.
    SetInt(CityLayout::kScale, size + 1);
    // The new size brings a stronger garrison.
    ReleaseGarrison();
    SpawnGenerals();

    const int32_t newSize = size + 1;
    for (Troop* tower : towers) {
        if (!tower) continue;
        const int32_t tx = tower->cellX, ty = tower->cellY * 2;
        if (TheBattleMap) {
            TheBattleMap->StampArrowTowerPattern(tx, ty, std::min(newSize, kLargestSize),
                                                 static_cast<uint8_t>(ownerSide + 100));
            // Marks the tower's four cells as obstacles: its own cell, the two cells below it, and
            // the cell below-left.
            for (auto [cx, cy] : {std::pair{tx, ty}, {tx, ty + 1}, {tx - 1, ty + 1}, {tx, ty + 2}})
                if (MapCell* cell = TheBattleMap->CellAt(cx, cy)) cell->obstacle = 255;
        }
        // Full hit points are restored from the maximum in the block the new template just copied
        // in.
        TakeTowerTemplate(*tower, newSize);
        if (tower->officer)
            tower->officer->Set(OfficerLayout::kHp, tower->officer->Get(OfficerLayout::kMaxHp));
    }
    const MapView* view = TheGameController ? TheGameController->gameScreen : nullptr;
    // Objects are redrawn only when the upgrade area overlaps the visible view, using a half-open
    // overlap in cell units.
    if (view && areaBounds[0] < view->viewX + MapView::kViewColumns && view->viewX < areaBounds[2] &&
        areaBounds[1] < view->viewY + MapView::kViewRows && view->viewY < areaBounds[3])
        TheGameController->gameScreen->DrawObjects();
    // Whoever raised the scale (the window, the code line, the city's own choice, a peer), the open
    // building window offers what the new scale allows.
    if (this == SelectedCity())
        if (Win18Window* building = OpenBuildingWindow()) building->RefreshButtons();
    return 1;
}
