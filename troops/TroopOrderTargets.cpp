/*
 * Picks cities and enemy troops for a troop's campaign order, and counts a kingdom's field units
 * by order state. City searches scan the battle map's city table or a kingdom's city list and keep
 * the smallest Manhattan distance, measured from the city's CellX and UnitCellY to the troop's
 * cell. AttackNearestEnemy, MarchOnTarget and PickTargetFromHomeCity read and write the troop's
 * TroopOrder (orderState, targetCityId) and move it through the NetCmd functions. When a target is
 * lost they fall back to TakeNextCampaignTarget, PickFallbackCity or FindNearestCity. The counting
 * functions share one filter that drops gone, out-of-play and flag-2 troops.
 */
#include "troops/Troop.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "engine/KeptValues.h"
#include "engine/LinkList.h"
#include "net/SubCommands.h"
#include "net/TroopCommands.h"
#include "platform/CRand.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/TroopOrder.h"
#include "troops/TroopOrderCounts.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/MapObject.h"
#include "world/MapView.h"

#include <algorithm>
#include <cstdlib>

namespace {
// A city is usable only when it exists and is not dead; the searches and order steps here test
// this before reading a city.
bool ValidCity(const City* c) {
    return c && !c->dead;
}

// The comparisons are strict, so a city on the bounds' edge is excluded: with left 0, a city at
// CellX 0 is skipped and one at 1 is kept.
bool StrictlyInside(const City* c) {
    const CellBounds& b = TheBattleMap->validBounds;
    return c->CellX() > b.left && c->CellY() > b.top && c->CellX() < b.right && c->CellY() < b.bottom;
}
} // namespace

namespace {
// Units a sub-castle holds at most, by its kind.
constexpr int32_t kSubCastleCapacity[6] = {17, 9, 9, 9, 8, 8};

} // namespace

// A missing sub-castle is never full: the city still takes the troop.
bool SubCastleFull(const SubCastle* s) {
    if (!s) return false;
    const int32_t kind = s->Kind();
    // A kind outside 0..5 gets capacity 0, so such a sub-castle counts as full even when empty. A
    // kind-1 sub-castle with 9 units is full; with 8 it is not.
    const int32_t capacity = kind >= 0 && kind < 6 ? kSubCastleCapacity[kind] : 0;
    return s->units.GetCount() >= capacity;
}

City* Troop::FindNearestCity(int32_t kingdom, int32_t subKind, bool fallback) {
    if (!TheBattleMap) return nullptr;
    // With flag 0x40 set, the owner searched for is the officer's policy value rather than the
    // kingdom argument.
    const int32_t ownerWanted = (flags & 0x40) ? OfficerValue(OfficerLayout::kPolicy) : kingdom;
    auto search = [&](auto kindOk) -> City* {
        City* best = nullptr;
        int32_t bestDistance = 0;
        // The count is clamped to the table size, so a larger cityCount cannot index past cities.
        const int32_t count = std::min<int32_t>(TheBattleMap->cityCount, BattleMap::kCities);
        for (int32_t i = 0; i < count; ++i) {
            City* c = TheBattleMap->cities[i];
            if (!ValidCity(c) || !kindOk(c->Kind()) || c->ownerSide != ownerWanted || !StrictlyInside(c))
                continue;
            // subKind 0 skips the capacity test. Otherwise a city whose sub-castle of that kind is
            // full is passed over, while a city with no such sub-castle still qualifies.
            if (subKind != 0 && SubCastleFull(c->FindSubCastleOfKind(subKind))) continue;
            const int32_t d = std::abs(c->CellX() - cellX) + std::abs(c->UnitCellY() - cellY);
            // The strict less-than keeps the earlier city when two are the same distance away.
            if (!best || d < bestDistance) {
                best = c;
                bestDistance = d;
            }
        }
        return best;
    };
    // The first pass takes kinds 0, 2, 3 and 10. A second pass for kinds 1 and 6 runs only when
    // the first finds nothing and fallback is set.
    City* found = search([](int32_t k) { return k == 0 || k == 2 || k == 3 || k == 10; });
    if (!found && fallback) found = search([](int32_t k) { return k == 1 || k == 6; });
    return found;
}

namespace {
// Walks the kingdom's fieldUnits list directly with its First/Next cursor, calling pred on each
// troop that survives the shared filter.
template <class Pred>
uint16_t CountTroops(int32_t kingdom, Pred pred) {
    Kingdom* k = TroopKingdom(kingdom);
    if (!k) return 0;
    uint16_t n = 0;
    for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next()) {
        const auto* t = reinterpret_cast<const Troop*>(v);
        // The filter shared by all four counts: gone, out-of-play and flag-2 troops are dropped
        // before pred sees them.
        if (t->IsGone() || t->outOfPlay || (t->flags & 0x02)) continue;
        if (pred(*t)) ++n;
    }
    return n;
}

// With matchHome false the home city is ignored and only the order state has to equal s.
bool InOrder(const Troop& t, int32_t homeCityId, int8_t s, bool matchHome) {
    return t.order->orderState == s && (!matchHome || t.homeCity == homeCityId);
}
} // namespace

uint16_t CountKingdomTroopsInOrder(int32_t kingdom, int32_t homeCityId, int8_t s, bool matchHome) {
    return CountTroops(kingdom, [&](const Troop& t) { return InOrder(t, homeCityId, s, matchHome); });
}

uint16_t CountMovingTroopsInOrder(int32_t kingdom, int32_t homeCityId, int8_t s, bool matchHome) {
    // State 10 is the standing state, so this counts only troops that are outside it.
    return CountTroops(kingdom,
                       [&](const Troop& t) { return t.state != 10 && InOrder(t, homeCityId, s, matchHome); });
}

uint16_t CountStandingInOrder(int32_t kingdom, int32_t homeCityId, int8_t s, bool matchHome) {
    return CountTroops(kingdom, [&](const Troop& t) {
        return t.state == 10 && t.actionCode == 0 && InOrder(t, homeCityId, s, matchHome);
    });
}

int16_t CountCampaignTroops(int32_t kingdom) {
    return int16_t(CountTroops(kingdom, [](const Troop& t) {
        const int8_t s = t.order->orderState;
        return (s >= 1 && s <= 4) || s == 17;
    }));
}

// The two words a sub-castle keeps after its working ones: its place's status and its second
// occupant, both 0 while free.
int32_t SubCastleStatusWord(const SubCastle& s) {
    return s.workWords[0];
}
int32_t SubCastleSecondOccupant(const SubCastle& s) {
    return s.workWords[1];
}

// Picks one of the home city's held map objects at random and sends the troop toward it in state
// 17. Returns false, with nothing changed, when the home city, the order or the objects are
// missing.
bool Troop::SendTowardHeldObject() {
    City* home = HomeCity();
    if (!ValidCity(home) || !order) return false;
    const int32_t n = home->heldMapObjects.GetCount();
    if (n <= 0) return false;
    const auto* object = reinterpret_cast<const MapObject*>(home->heldMapObjects.GetAt(platform::rand() % n));
    if (!object) return false;
    order->orderState = 17;
    // Two thirds of the way from the gathering cell to the object.
    const int32_t x = order->gatherX + (object->cellX - order->gatherX) * 2 / 3;
    const int32_t y = order->gatherY + (object->cellY - order->gatherY) * 2 / 3;
    NetCmd02(this, x, y);
    return true;
}

bool Troop::IsCampaignStrong() {
    const City* target = OrderTargetCity();
    if (!ValidCity(target)) return false;
    // The campaign is strong when its troops exceed 3% of the target's comparisonValue. With
    // comparisonValue 1000 the limit is 30, so 31 troops are needed.
    return CountCampaignTroops(owner) > target->comparisonValue * 3 / 100;
}

// Finds the nearest other officer-kind-1 troop of the same kingdom and home city that is not in
// state 4 or 17. A troop with any flags set is kept only when at least one of the 0x180 bits is
// among them.
Troop* Troop::FindBandFellow() {
    Kingdom* k = TroopKingdom(owner);
    if (!k) return nullptr;
    Troop* best = nullptr;
    // The starting distance is the map's width plus height, so only a troop closer than that is
    // taken. Without screen settings the start is 0 and nothing is found.
    int32_t bestDistance = TheScreenSettings ? TheScreenSettings->mapWidth + TheScreenSettings->mapHeight : 0;
    for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next()) {
        Troop* t = reinterpret_cast<Troop*>(v);
        if (t == this || t->IsGone() || t->outOfPlay || t->OfficerKind() != 1 || t->homeCity != homeCity)
            continue;
        // A troop with no order counts as state 0.
        const int8_t s = t->order ? t->order->orderState : 0;
        if (s == 4 || s == 17) continue;
        if (t->flags != 0 && !(t->flags & 0x180)) continue;
        const int32_t d = std::abs(t->cellX - cellX) + std::abs(t->cellY - cellY);
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

uint16_t CountTroopsNearCell(int32_t kingdom, int32_t x, int32_t y) {
    return CountTroops(kingdom, [&](const Troop& t) {
        const int8_t s = t.order->orderState;
        // Under 12 means within 11 cells. With x 50, a troop at cellX 61 passes whatever its Y.
        return (s == 2 || s == 6) && (std::abs(t.cellX - x) < 12 || std::abs(t.cellY - y) < 12);
    });
}

// Keeps the up to three nearest kind-0 cities of the kingdom, sorted by distance, and picks one by
// the troop's cellY modulo their number, which spreads troops among them. With no kind-0 city it
// takes the nearest city of kind 1 or 6.
City* Troop::PickFallbackCity(int32_t kingdom) {
    Kingdom* k = TroopKingdom(kingdom);
    if (!k) return nullptr;
    City* kept[3] = {};
    int32_t keptDistance[3] = {};
    int n = 0;
    for (uintptr_t v = k->cities.First(); v != 0; v = k->cities.Next()) {
        City* c = reinterpret_cast<City*>(v);
        if (!ValidCity(c) || c->Kind() != 0) continue;
        const int32_t d = std::abs(c->CellX() - cellX) + std::abs(c->UnitCellY() - cellY);
        int at = 0;
        // The insert point lands after all equal distances, so a later city at the same distance
        // goes behind the earlier ones.
        while (at < n && keptDistance[at] <= d)
            ++at;
        if (at >= 3) continue;
        // Shifts the entries from at onward one place down; when three are already held, the third
        // drops off. Kept distances 5, 9, 12 and a new 7 give 5, 7, 9.
        for (int i = std::min(n, 2); i > at; --i) {
            kept[i] = kept[i - 1];
            keptDistance[i] = keptDistance[i - 1];
        }
        kept[at] = c;
        keptDistance[at] = d;
        if (n < 3) ++n;
    }
    // With three cities kept and cellY 10, the pick is kept[1].
    if (n > 0) return kept[cellY % n];
    City* best = nullptr;
    int32_t bestDistance = 0;
    for (uintptr_t v = k->cities.First(); v != 0; v = k->cities.Next()) {
        City* c = reinterpret_cast<City*>(v);
        if (!ValidCity(c) || (c->Kind() != 1 && c->Kind() != 6)) continue;
        const int32_t d = std::abs(c->CellX() - cellX) + std::abs(c->UnitCellY() - cellY);
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// Returns the nearest kind-0 city strictly inside the bounds that has a kind-4 sub-castle, or null
// when no city qualifies.
City* Troop::FindCapitalCity() {
    if (!TheBattleMap) return nullptr;
    const bool keeperTemplate = OfficerValue(OfficerLayout::kPersonNumber) == 444;
    City* best = nullptr;
    int32_t bestDistance = 0;
    const int32_t count = std::min<int32_t>(TheBattleMap->cityCount, BattleMap::kCities);
    for (int32_t i = 0; i < count; ++i) {
        City* c = TheBattleMap->cities[i];
        const SubCastle* keep = ValidCity(c) ? c->FindSubCastleOfKind(4) : nullptr;
        if (!keep || c->Kind() != 0 || !StrictlyInside(c)) continue;
        // A keeper (template 444) goes only to a keep whose place is free.
        if (keeperTemplate && SubCastleStatusWord(*keep) != 0) continue;
        const int32_t d = std::abs(c->CellX() - cellX) + std::abs(c->UnitCellY() - cellY);
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// Returns -1 with no valid home, 0 when nothing could be chosen, and 1 when a target was taken.
// The home city's campaignTarget picks the case. With 0, the troop follows the nearest kingdom
// city that has a positive target. With -1, it follows the home city's held object. Any other
// value becomes the order's target city id.
int8_t Troop::PickTargetFromHomeCity() {
    City* home = HomeCity();
    if (!ValidCity(home)) return -1;
    if (home->campaignTarget == 0) {
        Kingdom* k = TroopKingdom(owner);
        if (!k) return 0;
        City* best = nullptr;
        int32_t bestDistance = 0;
        for (uintptr_t v = k->cities.First(); v != 0; v = k->cities.Next()) {
            City* c = reinterpret_cast<City*>(v);
            // Distance here is measured from the home city, not from the troop.
            if (!ValidCity(c) || c->campaignTarget <= 0) continue;
            const int32_t d =
                std::abs(c->CellX() - home->CellX()) + std::abs(c->UnitCellY() - home->UnitCellY());
            if (!best || d < bestDistance) {
                best = c;
                bestDistance = d;
            }
        }
        if (!best) return 0;
        // The troop follows that city in state 25 with no target id. In state 25, RunOrder later
        // sends it to the nearest city.
        NetCmdFollowTarget(this, best, 0);
        order->orderState = 25;
        order->targetCityId = -1;
        return 1;
    }
    if (home->campaignTarget == -1) {
        order->targetCityId = -1;
        if (!ValidCity(home->heldObject)) return 0;
        NetCmdFollowTarget(this, home->heldObject, 0);
        order->orderState = 25;
        home->heldObjectMarked = 0;
        return 1;
    }
    order->targetCityId = home->campaignTarget;
    return 1;
}

// With a valid target, the troop moves toward the cell two up and left of it and the call returns
// 1. Otherwise PickTargetFromHomeCity is asked. A failed pick (-1 or 0) falls back to following
// the nearest city and returns the pick's result. A successful pick returns 0 without moving on
// this call.
int8_t Troop::MarchOnTarget() {
    City* target = OrderTargetCity();
    if (!ValidCity(target)) {
        const int8_t r = PickTargetFromHomeCity();
        if (r < 1) {
            // A troop in order state 0 is left where it is.
            if (order->orderState != 0)
                if (City* c = FindNearestCity(owner, 0, true)) NetCmdFollowTarget(this, c, 0);
            return r;
        }
        return 0;
    }
    const int32_t gx = target->CellX() - 2, gy = target->UnitCellY() - 2;
    // The move is sent only when that cell lies inside the unit grid. A target at column 1 gives
    // gx -1 and no move, yet the call still returns 1.
    if (TheBattleMap && gx >= 0 && gy >= 0 && gx < TheBattleMap->unitGridWidth &&
        gy < TheBattleMap->unitGridRows) {
        int16_t x = static_cast<int16_t>(gx), y = static_cast<int16_t>(gy);
        // The move goes out only when FindBestCellAround reports a cell, and it goes to the x, y
        // that call wrote.
        if (FindBestCellAround(gx, gy, cellX, cellY, x, y, 0, 20, false)) NetCmd02(this, x, y);
    }
    return 1;
}

// A campaign troop whose target fell or is no longer an enemy's takes its home city's next target,
// as a marching troop does; while the kingdom has not chosen it yet (the home city still names the
// lost one) the troop holds where it stands. Sent home instead it went in, hidden, and no sortie
// sends a hidden unit out again: a kingdom whose target fell lost its whole army. A home city with
// no target left sends it home as before.
bool Troop::TakeNextCampaignTarget() {
    const int8_t s = order->orderState;
    // Only states 1, 2, 5 and 6 (marching, closing in and their engaged forms) take a next target.
    // Other states return false, so callers send the troop elsewhere.
    if (s != 1 && s != 2 && s != 5 && s != 6) return false;
    const City* home = HomeCity();
    if (!ValidCity(home) || home->ownerSide != owner || home->campaignTarget <= 0) return false;
    const City* next = TheBattleMap ? TheBattleMap->CityById(home->campaignTarget) : nullptr;
    // Relation 3 is the enemy relation that RunOrder and AttackNearestEnemy also require. A next
    // target that is not such an enemy leaves the order unchanged, but the call still returns
    // true, so the troop holds.
    if (ValidCity(next) && next->ownerSide != owner && KingdomRelation(owner, next->ownerSide) == 3) {
        order->targetCityId = next->id;
        order->orderState = 1;
    }
    return true;
}

// Attacks the nearest enemy field troop, or else enters the order's target city, and returns true
// only when an attack command was issued. A non-negative targetCityId limits the search to troops
// within 19 cells of that city on both axes. An argument of -1, or stormThenRoam being set,
// searches the whole map. With a nonzero order state, only enemy troops whose home is the order's
// target city count.
bool Troop::AttackNearestEnemy(int32_t targetCityId) {
    // Flags 0x02 or 0x08, or action code 5, rule out any attack.
    if ((flags & 0x0A) || actionCode == 5) return false;
    bool limited = false;
    int32_t cx = 0, cy = 0;
    if (!order->stormThenRoam) {
        // A campaign order whose target id is below 1 sends the troop toward a fallback city
        // instead of attacking.
        if (order->orderState != 0 && order->targetCityId < 1) {
            if (City* c = PickFallbackCity(owner)) NetCmdFollowTarget(this, c, 0);
            return false;
        }
        if (targetCityId >= 0) {
            City* city = TheBattleMap ? TheBattleMap->CityById(targetCityId) : nullptr;
            if (!ValidCity(city)) {
                if (order->orderState != 0 && !TakeNextCampaignTarget())
                    if (City* c = PickFallbackCity(owner)) NetCmdFollowTarget(this, c, 0);
                return false;
            }
            limited = true;
            cx = city->CellX();
            cy = city->UnitCellY();
        }
    }
    Troop* best = nullptr;
    // The starting limit is the grid's width plus its rows; 0x7FFF is used when there is no battle
    // map.
    int32_t limit = TheBattleMap ? TheBattleMap->unitGridWidth + TheBattleMap->unitGridRows : 0x7FFF;
    // The relation test walks the kingdoms itself: the walk here takes a kept copy.
    for (Kingdom* k : KeptValues<Kingdom>(StageKingdoms())) {
        if (k->nationIndex == owner || KingdomRelation(owner, k->nationIndex) != 3) continue;
        for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next()) {
            Troop* t = reinterpret_cast<Troop*>(v);
            if (order->orderState != 0 && t->homeCity != order->targetCityId) continue;
            if ((t->statusBits & 0x2000) || t->OfficerKind() == 9 || t->IsGone() || t->outOfPlay ||
                (t->flags & 0x04))
                continue;
            // Under the limit, a city at x 100 admits enemy troops at x 81..119.
            if (limited && (std::abs(t->cellX - cx) >= 20 || std::abs(t->cellY - cy) >= 20)) continue;
            const int32_t d = std::abs(t->cellX - cellX) + std::abs(t->cellY - cellY);
            if (d < limit) {
                limit = d;
                best = t;
            }
        }
    }
    // With no enemy troop found, an enemy target city is entered directly with the troop's skill.
    if (!best) {
        City* city = OrderTargetCity();
        if (order->targetCityId > 0 && ValidCity(city) && KingdomRelation(owner, city->ownerSide) == 3) {
            NetCmd09(this, city, skill);
            ClearMoveFlags();
            return true;
        }
    } else if (NetCmdTargetTroop(this, best)) {
        ClearMoveFlags();
        return true;
    }
    // When no attack was issued, a campaign troop whose target is now its own side's or no longer
    // an enemy's first tries the next campaign target. Failing that, it follows a fallback city. A
    // stormThenRoam order with no fallback city turns into roaming state 12.
    if (order->orderState != 0) {
        const City* target = OrderTargetCity();
        if (!best && ValidCity(target) &&
            (target->ownerSide == owner || KingdomRelation(owner, target->ownerSide) != 3) &&
            TakeNextCampaignTarget())
            return false;
        City* c = PickFallbackCity(owner);
        if (!c && order->stormThenRoam) {
            order->orderState = 12;
            order->stormThenRoam = 0;
        } else if (c) {
            NetCmdFollowTarget(this, c, 0);
        }
    }
    return false;
}

// Handles only officer-kind-1 troops outside game kind 0. Such a troop may use a belt item or
// withdraw, and the call returns true only when the troop was sent to its own home city.
bool Troop::CheckRetreat() {
    if (OfficerKind() != 1 || !TheGameController || TheGameController->gameKind == 0) return false;
    const int32_t hp = OfficerValue(OfficerLayout::kHp), maxHp = OfficerValue(OfficerLayout::kMaxHp);
    // A general at half strength first drinks the potion on his belt.
    const int32_t belt = OfficerValue(OfficerLayout::kCarried);
    // maxHp / 2 truncates, so with maxHp 101 the potion is used below 50.
    if (order && order->orderState != 0 && hp < maxHp / 2 && belt >= 241 && belt <= 244) {
        NetCmdUseItem(this, 6);
        return false;
    }
    // Storming a gate from within a city's ground, he holds on.
    if (targetTroop && targetTroop->OfficerKind() == 17)
        if (const MapView* view = TheGameController->gameScreen)
            if (view->GetCell(cellX, 2 * cellY)->fogMark != 0) return false;
    const int32_t retreat = OfficerValue(OfficerLayout::kRetreat);
    // With maxHp 100, retreat setting 0 withdraws at hp 49 and setting 1 at hp 24. Any other
    // setting never withdraws.
    const bool retreating = (retreat == 0 && hp < maxHp / 2) || (retreat == 1 && hp < maxHp / 4);
    if (!retreating) return false;
    City* home = HomeCity();
    if (ValidCity(home) && home->ownerSide == owner) {
        NetCmdFollowTarget(this, home, 0);
        return true;
    }
    // When the home city is lost to another side, the troop heads for a fallback city, but the
    // call returns false.
    if (City* c = PickFallbackCity(owner)) NetCmdFollowTarget(this, c, 0);
    return false;
}
