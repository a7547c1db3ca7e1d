#include "DemoLongWall.h"

#include "DemoCastle.h"

#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/RouteGraph.h"

namespace demolongwall {

namespace {

// The cells of a unit cell's row and the odd rows either side, so that no diagonal step slips
// between two of the wall's cells; the wall is drawn on the unit cell's own row.
void Block(BattleMap& map, int32_t x, int32_t y) {
    for (int32_t row = 2 * y - 1; row <= 2 * y + 1; ++row)
        if (MapCell* cell = map.CellAt(x, row)) {
            cell->obstacle = 1;
            if (row == 2 * y) cell->overlayTile = democastle::kWallSprite;
        }
}

} // namespace

void LayLongWall(LinkList&) {
    BattleMap* map = TheBattleMap;
    if (!map) return;
    for (int32_t x = 1; x <= kWallEast; ++x)
        Block(*map, x, kWallRow);
    for (int32_t y = kWallRow + 1; y <= kWallSouth; ++y)
        Block(*map, kWallEast, y);
    for (const auto& [x, y] : kWaypointCells)
        if (MapCell* cell = map->CellAt(x, 2 * y)) cell->overlayTile = kWaypointMarker;
}

} // namespace demolongwall
