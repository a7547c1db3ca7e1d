/*
 * Handles a city's wall defence: finding a free wall cell, posting troops there, letting them roam
 * on the wall, and turning towers and home troops on an attacker. Moves and targets are sent as
 * net commands, not applied here. PickWallCell leaves its outputs alone when nothing fits, so
 * callers preset Y to -1 and test it afterwards. GoToWallPost sets order state 22, which is the
 * state RallyWallTroops looks for.
 */
#include "Program/ScreenSettings.h"
#include "engine/LinkList.h"
#include "engine/Random.h"
#include "net/StateCommands.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "troops/TroopListCopy.h"
#include "troops/TroopOrder.h"
#include "troops/TroopSearch.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"

#include <cstdlib>

namespace {
// Wall troops a city may keep, by "城規模"; a size outside the table keeps none.
constexpr int16_t kWallTroopLimit[12] = {150, 6, 8, 10, 12, 7, 2, 2, 2, 2, 8, 3};

// Example: scale 3 gives 10, while scale 12 or -1 gives 0, so TryCityAction stops for any
// non-negative action count.
int32_t WallTroopLimit(int32_t scale) {
    return scale >= 0 && scale < 12 ? kWallTroopLimit[scale] : 0;
}

// The owner kingdom's troops that this city calls its own.
template <typename Visit>
void ForHomeTroops(City& city, Visit&& visit) {
    Kingdom* k = TroopKingdom(city.ownerSide);
    if (!k) return;
    for (Troop* t : TroopListCopy(&k->fieldUnits))
        if (t->homeCity == city.id) visit(t);
}
} // namespace

// Picks one of four directions at random and tries cells 10, 12, ..., 48 away, taking the first
// wall cell with no object on it. Example: r = 1 at X = 100 tries X = 90, 88, ..., 52 on the same
// row. Without a battle map nothing is found.
void City::PickWallCell(int16_t& outX, int16_t& outY) {
    const int32_t r = GameRandom() % 4;
    const int32_t x = CellX(), y = UnitCellY();
    for (int32_t k = 10; k <= 48; k += 2) {
        const int32_t cx = r == 0 ? x + k : r == 1 ? x - k : x;
        const int32_t cy = r == 2 ? y + k : r == 3 ? y - k : y;
        if (IsCellWall(cx, 2 * cy) && TheBattleMap && TheBattleMap->FirstObjectAt(cx, cy) == 0) {
            outX = static_cast<int16_t>(cx);
            outY = static_cast<int16_t>(cy);
            return;
        }
    }
}

// Gives the index in the reserve of the first troop whose officer value is 421 to 423, or -1 when
// there is none.
int16_t City::FindSpecialTroopIndex() {
    int16_t i = 0;
    for (uintptr_t v = reserve.First(); v != 0 && i < INT16_MAX; v = reserve.Next(), ++i) {
        const int32_t row = reinterpret_cast<const Troop*>(v)->OfficerValue(OfficerLayout::kPersonNumber);
        if (row >= 421 && row <= 423) return i;
    }
    return -1;
}

void City::TryCityAction() {
    if (actionWords[0] >= WallTroopLimit(Scale()) || FindSpecialTroopIndex() < 0) return;
    int16_t x = 0, y = -1;
    PickWallCell(x, y);
    if (y != -1) NetCmdCityAction(this, x, y);
}

// Without all, only qualifying troops that stand on a wall cell get the target, and they keep
// state 22, so a later call can still reach them. With all, each qualifying troop gets the target
// and moves to state 23, which drops it from later rallies.
void City::RallyWallTroops(Troop* attacker, bool all) {
    if (!attacker) return;
    ForHomeTroops(*this, [&](Troop* t) {
        if ((t->state != 10 && t->state != 0) || t->outOfPlay || !t->order || t->order->orderState != 22)
            return;
        if (!all) {
            if (IsCellWall(t->cellX, 2 * t->cellY)) NetCmdTargetTroop(t, attacker);
            return;
        }
        NetCmdTargetTroop(t, attacker);
        t->order->orderState = 23;
    });
}

void City::DefendersAnswer(Troop* attacker) {
    if (!attacker) return;
    for (Troop* d : towers) {
        if (!d || d->state == 1 || d->state == 11) continue;
        // The range test is a square, because both axis distances must be below rangeEnd. Example:
        // rangeEnd 5 answers at distances (4, 4) but not at (5, 0).
        if (std::abs(d->cellX - attacker->cellX) < d->rangeEnd &&
            std::abs(d->cellY - attacker->cellY) < d->rangeEnd)
            NetCmdTargetTroop(d, attacker);
    }
}

void Troop::GoToWallPost() {
    City* home = HomeCity();
    if (!home || !order) return;
    int16_t x = 0, y = -1;
    home->PickWallCell(x, y);
    if (y == -1) return;
    order->orderState = 22;
    NetCmd02(this, x, y);
}

// Moves about once in 30 calls. Without screen settings the map counts as 0 by 0, so every move is
// refused.
void Troop::RoamOnWall() {
    if (GameRandom() % 30 != 0) return;
    constexpr int8_t kStep[5] = {5, 4, 0, -4, -5};
    const int32_t dx = kStep[GameRandom() % 5];
    const int32_t dy = kStep[GameRandom() % 5];
    const int32_t x = cellX + dx, y = cellY + dy;
    const int32_t w = TheScreenSettings ? TheScreenSettings->mapWidth : 0;
    const int32_t h = TheScreenSettings ? TheScreenSettings->mapHeight : 0;
    if (x < 0 || y < 0 || x >= w || y >= h || !IsCellWall(x, 2 * y)) return;
    NetCmd02(this, x, y);
}
