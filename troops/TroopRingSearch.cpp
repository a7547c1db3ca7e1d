/*
 * Picks a cell near (x, y) that lies closest, by row plus column distance, to a goal cell, walking
 * rings outward through WalkRing. FindBestCellAround tests obstacles, occupants and, if asked,
 * reachability, and stops after the first ring that improves on the best so far.
 * FindBestCellInRings walks every ring and accepts only cells that have a cell of the given city
 * within rings 1 and 2.
 */
#include "troops/Troop.h"

#include "records/City.h"
#include "records/Kingdom.h"
#include "records/SubCastle.h"
#include "troops/DiamondRing.h"
#include "troops/TroopSearch.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"
#include "world/UnitPath.h"

#include <cstdlib>

namespace {
// The cell's first occupant is none or the troop itself.
bool OccupiedByOtherThan(const Troop* troop, int32_t x, int32_t y) {
    if (!TheBattleMap) return false;
    const uintptr_t first = TheBattleMap->FirstObjectAt(x, y);
    return first != 0 && first != uintptr_t(troop);
}
} // namespace

bool Troop::FindBestCellAround(int32_t x, int32_t y, int32_t gx, int32_t gy, int16_t& outX, int16_t& outY,
                               int32_t r0, int32_t r1, bool ignoreOccupants, bool matchObstacle,
                               int32_t obstacleValue, int32_t reachMode) {
    if (!TheBattleMap) return false;
    uint16_t best = 0x7FFF;
    const int32_t width = TheBattleMap->unitGridWidth, height = TheBattleMap->unitGridRows;
    auto rate = [&](int32_t cx, int32_t cy) {
        // Columns run from 0 to width-2 and rows start at 3, so the last column and the first
        // three rows are never chosen.
        if (cx < 0 || cy < 3 || cx >= width - 1 || cy >= height) return false;
        // The obstacle byte reads signed here, so a wall cell (255) passes.
        const int8_t o = static_cast<int8_t>(GetCellObstacle(cx, 2 * cy));
        if (o > 0) return false;
        if (matchObstacle && uint8_t(o) != uint8_t(obstacleValue)) return false;
        if (!ignoreOccupants && OccupiedByOtherThan(this, cx, cy)) return false;
        const uint16_t d = static_cast<uint16_t>(std::abs(cx - gx) + std::abs(cy - gy));
        // Checked before the reachability tests, so the path queries run only for a cell that
        // would win. Equal distances keep the earlier cell.
        if (d >= best) return false;
        // Reach modes 1 and 2: a cell from which no path leads to the goal is no use.
        if (reachMode == 1 && IsTileUnreachable(nullptr, nullptr, gx, gy, cx, cy)) return false;
        if (reachMode == 2 && IsTileUnreachable(this, nullptr, gx, gy, cx, cy)) return false;
        best = d;
        outX = static_cast<int16_t>(cx);
        outY = static_cast<int16_t>(cy);
        return true;
    };
    // With r0 of 0 the centre is tried alone first, and it wins outright if it passes.
    if (r0 == 0) {
        if (rate(x, y)) return true;
        r0 = 1;
    }
    for (int32_t r = r0; r < r1; ++r) {
        bool any = false;
        WalkRing(r, [&](int32_t dx, int32_t dy) {
            any |= rate(x + dx, y + dy);
            return true;
        });
        // The search ends with the first improving ring, even if a later ring holds a closer cell.
        // From (10, 10) toward (20, 10), ring 1 gives (11, 10) at distance 9 and the search stops
        // there.
        if (any) return true;
    }
    return false;
}

bool Troop::FindBestCellInRings(int32_t x, int32_t y, int32_t gx, int32_t gy, int16_t& outX, int16_t& outY,
                                int32_t r0, int32_t r1, int32_t cityIndex) {
    uint16_t best = 0x7FFF;
    bool any = false;
    for (int32_t r = r0; r < r1; ++r)
        WalkRing(r, [&](int32_t dx, int32_t dy) {
            const int32_t cx = x + dx, cy = y + dy;
            const uint16_t d = static_cast<uint16_t>(std::abs(cx - gx) + std::abs(cy - gy));
            // Copies are needed because FindCityCellInRings overwrites its cell arguments with the
            // city cell it finds.
            int16_t nearX = int16_t(cx), nearY = int16_t(cy);
            if (InsideValidBounds(cx, cy) && d < best && GetCellObstacle(cx, 2 * cy) <= 0 &&
                !OccupiedByOtherThan(this, cx, cy) && FindCityCellInRings(nearX, nearY, cityIndex, 1, 3)) {
                best = d;
                outX = static_cast<int16_t>(cx);
                outY = static_cast<int16_t>(cy);
                any = true;
            }
            return true;
        });
    return any;
}
