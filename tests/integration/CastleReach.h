#pragma once

// Where a band on foot gets to around a castle whose gates are shut, by the world's own step rule
// (IsStepBlocked on the map the game built) with each gate's pieces standing on their cells; and
// the cells a troop goes into the city from.

#include "engine/LinkList.h"
#include "records/City.h"
#include "troops/CastleGate.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"
#include "world/PathSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace castlereach {

using Cell = std::pair<int32_t, int32_t>; // unit cell

// A troop arrives at a city standing on its gate cell or one of these around it.
inline std::vector<Cell> EntryCells(const City& city) {
    static constexpr int32_t kAround[7][2] = {{0, 0}, {1, 0}, {0, 1}, {1, -1}, {-1, 1}, {2, -1}, {-1, 2}};
    int32_t x = 0, y = 0;
    city.GateCell(x, y);
    std::vector<Cell> cells;
    for (const auto& d : kAround)
        cells.emplace_back(x + d[0], y + d[1]);
    return cells;
}

// The unit cells reached from the edge of a box around the castle (its area and ten cells more on
// every side), over free steps, never onto a cell of a shut gate when `gatesShut`.
inline std::set<Cell> Reached(City& city, bool gatesShut) {
    std::set<Cell> gate;
    if (gatesShut)
        for (CastleGate* g : ListValues<CastleGate>(city.gates))
            for (const auto& c : g->gateCells)
                gate.emplace(c[0], c[1]);
    const int32_t x0 = city.CellX() - 16, x1 = city.CellX() + 16;
    const int32_t y0 = city.UnitCellY() - 10, y1 = city.UnitCellY() + 24;
    auto inside = [&](int32_t x, int32_t y) {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && x >= 0 && y >= 0 &&
               x < TheBattleMap->unitGridWidth && y < TheBattleMap->unitGridRows;
    };
    std::set<Cell> seen;
    std::deque<Cell> open;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const bool edge = x == x0 || x == x1 || y == y0 || y == y1;
            if (edge && inside(x, y) && !gate.count({x, y}) && GetCellObstacle(x, 2 * y) < 1 &&
                seen.emplace(x, y).second)
                open.emplace_back(x, y);
        }
    while (!open.empty()) {
        const auto [x, y] = open.front();
        open.pop_front();
        for (const UnitStep& s : kUnitSteps) {
            const int32_t nx = x + s.dx, ny = y + s.dy;
            if (!inside(nx, ny) || gate.count({nx, ny}) || IsStepBlocked(x, y, nx, ny)) continue;
            if (seen.emplace(nx, ny).second) open.emplace_back(nx, ny);
        }
    }
    return seen;
}

// A troop whose detour search stops one cell short of its waypoint walks the last step straight,
// over whatever wall or corner lies between: every cell around a reached one is in reach.
inline std::set<Cell> InLastStep(const std::set<Cell>& reached) {
    std::set<Cell> near;
    for (const auto& [x, y] : reached)
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                near.emplace(x + dx, y + dy);
    return near;
}

// The castle's cells that only its gates lead to: its entry cells and whatever else opening the
// gates adds to the reach from outside (the forecourt), less the gates' own cells.
inline std::set<Cell> BehindTheGates(City& city, const std::set<Cell>& shut) {
    std::set<Cell> behind;
    for (const Cell& c : EntryCells(city))
        if (GetCellObstacle(c.first, 2 * c.second) < 1) behind.insert(c);
    for (const Cell& c : Reached(city, false))
        if (!shut.count(c)) behind.insert(c);
    for (CastleGate* g : ListValues<CastleGate>(city.gates))
        for (const auto& c : g->gateCells)
            behind.erase({c[0], c[1]});
    return behind;
}

// With its gates shut, no cell a troop goes into the city from is reached from outside, nor is any
// cell behind the gates one step from a reached one; opened, they let a band reach the way in.
inline void ExpectShutGatesHold(City& city) {
    const std::set<Cell> shut = Reached(city, true);
    const std::vector<Cell> entry = EntryCells(city);
    EXPECT_TRUE(Reached(city, false).count(entry.front()))
        << "the way in cannot be reached even through the gate";
    for (const Cell& c : entry)
        EXPECT_FALSE(shut.count(c)) << "entry cell " << c.first << "," << c.second << " reached";
    const std::set<Cell> step = InLastStep(shut);
    for (const Cell& c : BehindTheGates(city, shut))
        EXPECT_FALSE(step.count(c)) << "cell " << c.first << "," << c.second
                                    << " behind the gate is a step from outside";
}

} // namespace castlereach
