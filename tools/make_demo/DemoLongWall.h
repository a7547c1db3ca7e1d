#pragma once

#include <cstdint>

class LinkList;

// The third act's first stage: a long wall runs east from the map's west edge, north of blue's
// keep, and turns south at its far end. The strip between it and the map's north edge is open only
// round that far end, so a troop sent from blue's side into the strip finds no way within its
// search's bounds; waypoints south of the wall, past its end and along the strip lead it round.
namespace demolongwall {

constexpr int kStage = 35;
// The wall in unit cells: along row kWallRow from column 1 to kWallEast, then down that column to
// row kWallSouth.
constexpr int32_t kWallRow = 7, kWallEast = 40, kWallSouth = 20;
// Blue's company of spearmen south of the wall (a unit cell).
constexpr int32_t kCompanyX = 18, kCompanyY = 12;
// The waypoints (unit cells) in the map's scan order.
constexpr int kWaypoints = 5;
constexpr int32_t kWaypointCells[kWaypoints][2] = {{16, 4}, {30, 4}, {44, 10}, {28, 16}, {42, 24}};

void LayLongWall(LinkList& events);

} // namespace demolongwall
