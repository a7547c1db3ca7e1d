/*
 * Finds a castle city's wall towers on the battle map and turns each into a troop. For a city
 * whose Kind() is 0, InitArea clamps a box reaching 34 cells either side in x and 80 in y around
 * the city cell to the map. It scans that box for the tower overlay tile and marks the cells
 * around each hit. It builds towers for up to six hits and stores each one's template, cell and
 * max HP in towerCells. CreateTowerTroop later rebuilds a tower in an empty slot from that stored
 * cell. Both go through MakeTower, which gives the tower to its kingdom's field list when that
 * kingdom is found.
 */
#include "records/City.h"
#include "records/CityWorks.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cstring>

namespace {
// Bounds both towers and towerCells: InitArea stops building at this count, and CreateTowerTroop
// rejects slots outside 0 to 5.
constexpr int32_t kTowerSlots = 6;
constexpr int32_t kTowerTemplate = 453;
constexpr uint16_t kTowerTile = 0xE41;

// Writes template, x, y and strength as four 32-bit values in that order; TowerCellOf reads x and
// y back from byte offsets 4 and 8, so the two layouts must stay matched.
void StoreTowerCell(City& city, int32_t slot, int32_t x, int32_t y, int32_t strength) {
    const int32_t record[4] = {kTowerTemplate, x, y, strength};
    std::memcpy(city.towerCells[slot], record, sizeof record);
}

Troop* MakeTower(City& city, int32_t x, int32_t y, uint16_t marker) {
    auto* general = new OfficerRecord(city.ownerSide, kTowerTemplate);
    auto* tower = new Troop(general->Get(OfficerLayout::kSoldierType), 10, static_cast<int16_t>(x),
                            static_cast<int16_t>(y), static_cast<int8_t>(city.ownerSide),
                            static_cast<int16_t>(city.id), 0, general);
    tower->ledUnit = 1;
    tower->towerMarker = marker;
    // Towers stand on their wall, not in the cell's occupancy chain.
    if (TheBattleMap) TheBattleMap->RemoveObjectAt(x, y, reinterpret_cast<uintptr_t>(tower));
    // The kingdom's field list owns its towers.
    if (Kingdom* k = TheBattleMap ? TheBattleMap->FindKingdom(city.ownerSide) : nullptr)
        k->AddFieldUnit(tower);
    return tower;
}
} // namespace

// The slot is not checked here; CreateTowerTroop checks it before calling.
void TowerCellOf(const City& city, int32_t slot, int32_t& x, int32_t& y) {
    std::memcpy(&x, city.towerCells[slot] + 4, 4);
    std::memcpy(&y, city.towerCells[slot] + 8, 4);
}

bool City::CreateTowerTroop(int32_t slot) {
    // A slot from a peer's command may be anything; a standing tower is not replaced.
    if (slot < 0 || slot >= kTowerSlots || towers[slot]) return false;
    int32_t x = 0, y = 0;
    TowerCellOf(*this, slot, x, y);
    // Marker 2 sets a rebuilt tower apart from the towers InitArea creates, which carry 1.
    Troop* tower = MakeTower(*this, x, y, 2);
    towers[slot] = tower;
    TakeTowerTemplate(*tower, Scale());
    // Runs after TakeTowerTemplate, so the rebuilt tower keeps this zero HP whatever the template
    // set.
    if (tower->officer) tower->officer->Set(OfficerLayout::kHp, 0);
    return true;
}

void City::InitArea() {
    if (Kind() != 0 || !TheBattleMap || !TheBattleMap->HasCells()) return;
    const int32_t right = std::max(0, TheBattleMap->width - 1), bottom = std::max(0, TheBattleMap->rows - 1);
    const int32_t x = CellX(), y = CellY();
    areaBounds[0] = std::clamp(x - 34, 0, right);
    areaBounds[1] = std::clamp(y - 80, 0, bottom);
    areaBounds[2] = std::clamp(x + 34, 0, right);
    areaBounds[3] = std::clamp(y + 80, 0, bottom);
    // The upper bounds are exclusive, so the box's last row and column are not scanned: a city at
    // x 50 scans columns 16 to 83.
    for (int32_t r = areaBounds[1]; r < areaBounds[3]; ++r)
        for (int32_t c = areaBounds[0]; c < areaBounds[2]; ++c) {
            MapCell* cell = TheBattleMap->CellAt(c, r);
            if (!cell || cell->overlayTile != kTowerTile) continue;
            // Marks the tower cell, the cell above it, the cell above and to the left, and the
            // cell two rows up.
            for (auto [cx, cy] : {std::pair{c, r}, {c, r - 1}, {c - 1, r - 1}, {c, r - 2}})
                if (MapCell* mark = TheBattleMap->CellAt(cx, cy)) mark->zoneByte = 255;
            // Cells are still marked once six towers exist; only tower creation stops.
            if (towerCount >= kTowerSlots) continue;
            // A tower's unit row is half its tile row: a tile on row 41 gives unitY 20.
            const int32_t unitY = (r - 1) / 2;
            Troop* tower = MakeTower(*this, c, unitY, 1);
            StoreTowerCell(*this, towerCount, c, unitY,
                           tower->officer ? tower->officer->Get(OfficerLayout::kMaxHp) : 0);
            towers[towerCount++] = tower;
        }
}
