/*
 * Decides whether a troop set down at tile (x, y) would overlap another troop. It scans that tile
 * and its eight neighbours on the unit grid, tests boxes built around each troop's centre, and
 * returns the first overlapping occupant it finds.
 */
#include "troops/Troop.h"
#include "troops/TroopSearch.h"
#include "world/BattleMap.h"

#include <cstdlib>

namespace {
// The nine cells around a cell, its own last.
constexpr int8_t kNine[9][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {0, 0}};
constexpr int32_t kCap = 32;

// Each box is given by its centre and full size, so two boxes meet when twice the gap between
// centres is under the summed sizes on both axes. Centres 20 apart with widths 40 and 20 give 40 <
// 60, a meet; boxes whose edges only touch do not meet.
bool BoxesMeet(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw,
               int32_t bh) {
    return std::abs(ax - bx) * 2 < aw + bw && std::abs(ay - by) * 2 < ah + bh;
}
} // namespace

Troop* Troop::FindOverlappingTroop(int16_t x, int16_t y, Troop* exclude) {
    const BattleMap* map = TheBattleMap;
    if (!map) return nullptr;
    // The box at the tile's centre: half as big while this troop stands or closes in.
    const int32_t w = state == 0 || state == 1 ? 20 : 40, h = state == 0 || state == 1 ? 10 : 20;
    const int32_t cx = x * 40 + 20, cy = y * 20 + 10;
    Troop* here[kCap];
    for (const auto& o : kNine) {
        const int32_t nx = x + o[0], ny = y + o[1];
        if (nx < 0 || ny < 0 || nx >= map->unitGridWidth || ny >= map->unitGridRows) continue;
        const int32_t n = CollectOccupants(nx, ny, here, kCap);
        for (int32_t i = 0; i < n; ++i) {
            Troop* t = here[i];
            if (t == this || t == exclude || !TroopActive(t)) continue;
            const int32_t kind = t->OfficerKind();
            if (kind == 7 || kind == 8 || (kind == 17 && t->owner == owner)) continue;
            // Troops that share a leader, or lead one another, pass through each other unless
            // either of them stands in state 1 or 11.
            const bool group = t->leader == this || leader == t || (leader && leader == t->leader);
            if (group && state != 1 && state != 11 && t->state != 1 && t->state != 11) continue;
            if (BoxesMeet(t->worldX / 1000, t->worldY / 1000, 40, 20, cx, cy, w, h)) return t;
        }
    }
    return nullptr;
}
