/*
 * Drives a troop's standing order through its states each turn. RunOrder dispatches on
 * order->orderState. CheckOrderArrival halts a leg once the troop is near enough its goal and
 * hands over to OnOrderLegDone, which waits until enough troops share the state before
 * StartCloseIn, StartAdvance or OrderAllInState moves them on. MarkOrderEngaged and ResumeOrder
 * map states to their engaged forms (1 to 5, 2 to 6) and back. Route orders (state 20) step
 * through officer-defined points with NextRouteStep and NetCmd27, and ApplyRouteControl turns a
 * route command's mode into a state change or a move.
 */
#include "troops/Troop.h"

#include "engine/KeptValues.h"
#include "engine/LinkList.h"
#include "net/StateCommands.h"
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

#include <cstdlib>

namespace {
// These values, like the OfficerLayout members, are passed to OfficerValue as field offsets.
constexpr uint32_t kRouteWaitDays = 196; // "定點靜止天數"
constexpr uint32_t kRouteLeash = 200;    // "定點間格數"
// In state 2, RunOrder counts orderWait up to this limit before sending the close-in troops to
// assault.
constexpr int32_t kCloseInWaitLimit = 201;

bool ValidCity(const City* c) {
    return c && !c->dead;
}

int32_t Manhattan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return std::abs(x1 - x2) + std::abs(y1 - y2);
}
} // namespace

City* Troop::HomeCity() const {
    return TheBattleMap ? TheBattleMap->CityById(homeCity) : nullptr;
}

City* Troop::OrderTargetCity() const {
    return TheBattleMap ? TheBattleMap->CityById(order->targetCityId) : nullptr;
}

// A formation follower with a leader takes no orders of its own, so RunOrder and CheckOrderArrival
// return early for it.
bool Troop::AttachedFollower() const {
    return formationFollow && leader;
}

// A null city is ignored, so a failed city search leaves the troop's movement as it was.
void Troop::FollowCity(City* city) {
    if (city) NetCmdFollowTarget(this, city, 0);
}

// Acts once on the current order state. It returns at once for an attached follower or while
// pathWait is nonzero.
void Troop::RunOrder() {
    if (AttachedFollower() || pathWait != 0) return;
    City* home = HomeCity();
    const bool homeValid = ValidCity(home);
    int8_t& s = order->orderState;
    switch (s) {
    case 4:
    case 8: {
        if (!homeValid) return;
        // Counts both patrol (4) and engaged patrol (8) troops of this home. A home lost to
        // another side switches the troop to state 6. Above settings[0] the troop goes home, for
        // example 6 patrolling against a limit of 5. Otherwise, one call in five on average sends
        // it wandering in state 4.
        const int32_t patrolling = CountKingdomTroopsInOrder(owner, homeCity, 4, true) +
                                   CountKingdomTroopsInOrder(owner, homeCity, 8, true);
        if (home->ownerSide != owner)
            s = 6;
        else if (patrolling > home->settings[0])
            FollowCity(home);
        else if (platform::rand() % 5 == 4) {
            s = 4;
            RandomWanderA(this, 0);
        }
        return;
    }
    case 3:
    case 7:
        StartAdvance();
        return;
    case 17:
    case 18:
        if (orderWait <= 0 && homeValid) FollowCity(home);
        return;
    case 5:
    case 11:
    case 16:
        // Engaged marching and states 11 and 16 go back to marching in state 1.
        s = 1;
        MarchOnTarget();
        return;
    case 6:
        AttackNearestEnemy(order->targetCityId);
        return;
    case 9: {
        // Keeps entering the target city. A lost target halts the troop and switches it to state
        // 6.
        City* target = OrderTargetCity();
        if (ValidCity(target)) {
            NetCmd09(this, target, skill);
        } else {
            NetCmdHalt(this);
            s = 6;
        }
        return;
    }
    case 10: {
        Troop* held = heldObject;
        // heldObject is used once and cleared below, so the next call in state 10 halts the troop
        // and switches it to state 6.
        if (held && !held->IsGone() && !held->outOfPlay) {
            NetCmdTargetTroop(this, held);
        } else {
            NetCmdHalt(this);
            s = 6;
        }
        heldObject = nullptr;
        return;
    }
    case 1:
    case 2: {
        City* target = OrderTargetCity();
        const bool usable =
            ValidCity(target) && target->ownerSide != owner && KingdomRelation(owner, target->ownerSide) == 3;
        if (!usable) {
            // TakeNextCampaignTarget takes over while the home city still names a target. Only
            // when it declines is the troop sent home, or to the nearest city if home is lost.
            if (TakeNextCampaignTarget()) return;
            if (homeValid && home->ownerSide == owner)
                FollowCity(home);
            else
                FollowCity(FindNearestCity(owner, 0, true));
            return;
        }
        if (s == 1) {
            MarchOnTarget();
        } else if (orderWait < kCloseInWaitLimit) {
            ++orderWait;
        } else {
            orderWait = 0;
            OrderAllInState(2, 0);
        }
        return;
    }
    case 20: {
        // Stages 1..6 cover three route points. Each point has an odd stage that follows a troop
        // and an even stage that goes to a fixed cell, as NextRouteStep reads them.
        if (routeStage < 1 || routeStage > 6) return;
        // routeWait is only compared here, never advanced. A value of -2 forces an immediate step.
        // Stage 7 means the points are used up: NetCmd27 mode 2 ends the route, and if it succeeds
        // RunOrder returns with routeWait untouched.
        if (routeWait > OfficerValue(kRouteWaitDays) || routeWait == -2) {
            int16_t x = goalX, y = goalY;
            const int8_t stage = NextRouteStep(x, y);
            if (stage == 7) {
                if (NetCmd27(this, 2)) return;
            } else {
                goalX = x;
                goalY = y;
                NetCmd27(this, 1);
            }
            routeWait = -1;
        }
        // -1 marks a freshly set stage; it is turned into 0 here.
        if (routeWait == -1) routeWait = 0;
        return;
    }
    case 12:
    case 13:
        RandomRoam(this, 10, 20);
        return;
    case 21:
        // The capital's sub-castle: the kind-4 one of the nearest capital.
        if (City* capital = FindCapitalCity()) NetCmdFollowTarget(this, capital, 4);
        return;
    case 25:
        FollowCity(FindNearestCity(owner, 0, true));
        return;
    case 22:
        GoToWallPost();
        return;
    case 23:
        RoamOnWall();
        return;
    default:
        return;
    }
}

// Returns true when it halted the troop at the end of a leg. Only an idle troop (state 0, action
// 0) is tested, and only when it has a nonzero order state, is not away pursuing (pursue bit 7)
// and lacks flag 0x40.
bool Troop::CheckOrderArrival() {
    if (AttachedFollower() || state != 0 || actionCode != 0 || order->orderState == 0 ||
        (order->pursue & 0x80) || (flags & 0x40))
        return false;
    const int32_t gp = Manhattan(order->gatherX, order->gatherY, cellX, cellY);
    const int32_t gd = Manhattan(order->gatherX, order->gatherY, goalX, goalY);
    const int32_t pd = Manhattan(cellX, cellY, goalX, goalY);
    bool halt = false;
    switch (order->orderState) {
    case 1:
        // State 1 halts once the troop has covered two thirds of the gather-to-goal distance, or
        // is within 39 cells of the goal. With gd 60 and gp 40, 120 <= 120 halts.
        halt = 2 * gd <= 3 * gp || pd < 40;
        break;
    case 2: {
        City* target = OrderTargetCity();
        // The radius is 50 for a kind-0 or lost target and 25 otherwise, widened by a third of
        // rangeEnd. A kind-0 target with rangeEnd 30 halts when under 60 cells away.
        const int32_t radius = !ValidCity(target) || target->Kind() == 0 ? 50 : 25;
        halt = pd < radius + rangeEnd / 3;
        break;
    }
    case 3:
        // Halts when the remaining distance is under ten ninths of the distance from the gathering
        // cell. With gp 90, that means pd below 100.
        halt = 9 * pd < 10 * gp;
        break;
    case 20: {
        const int32_t leash = OfficerValue(kRouteLeash);
        // State 20 never halts here. A troop farther than about twice the leash from its anchor is
        // reset with NetCmd27 mode 0: with leash 10, a distance of 22 resets and 21 does not.
        if (routeStage >= 1 && routeStage <= 6 && leash != 0 &&
            leash < Manhattan(cellX, cellY, anchorX, anchorY) / 2) {
            routeWait = 0;
            NetCmd27(this, 0);
        }
        return false;
    }
    default:
        return false;
    }
    if (!halt) return false;
    NetCmdHalt(this);
    OnOrderLegDone();
    return true;
}

// A troop without a valid home switches to state 6 and halts. Otherwise the home's settings bytes
// set the thresholds: [1] for advancing, [2] for closing in, and [3] for the close-in size, which
// comes from the parent city when there is one.
void Troop::OnOrderLegDone() {
    City* home = HomeCity();
    if (!ValidCity(home)) {
        order->orderState = 6;
        NetCmdHalt(this);
        return;
    }
    const uint8_t* muster = home->settings;
    const uint8_t closeIn = home->parent ? home->parent->settings[3] : muster[3];
    switch (order->orderState) {
    case 1:
        // matchHome is false, so marching troops of any home count. With muster[2] 5, the close-in
        // starts once 5 such troops are marching.
        if (CountKingdomTroopsInOrder(owner, homeCity, 1, false) >= muster[2]) StartCloseIn();
        return;
    case 2: {
        City* target = OrderTargetCity();
        // The limit is 3*closeIn for a kind-0 or lost target and 1.5*closeIn otherwise, so closeIn
        // 4 gives 12 or 6.
        const int32_t limit = ValidCity(target) && target->Kind() != 0 ? 3 * closeIn / 2 : 3 * closeIn;
        const bool others = CountKingdomTroopsInOrder(owner, homeCity, 1, false) > 0 ||
                            CountMovingTroopsInOrder(owner, homeCity, 2, false) > 0 ||
                            CountKingdomTroopsInOrder(owner, homeCity, 2, false) < closeIn;
        // The troop waits while others are still on their way and fewer than the limit stand near
        // it. Otherwise the kingdom's standing close-in troops are sent to assault.
        if (others && CountTroopsNearCell(owner, cellX, cellY) < limit) return;
        OrderAllInState(2, 0);
        return;
    }
    case 3:
        if (CountKingdomTroopsInOrder(owner, homeCity, 3, true) >= muster[1]) StartAdvance();
        return;
    default:
        return;
    }
}

void Troop::MarkOrderEngaged() {
    int8_t& s = order->orderState;
    switch (s) {
    case 3:
        s = 7;
        break;
    case 4:
        s = 8;
        break;
    case 17:
        s = 18;
        break;
    case 1:
        s = 5;
        break;
    case 2:
        s = 6;
        break;
    default:
        break;
    }
}

void Troop::StartAdvance() {
    order->orderState = 1;
    MarchOnTarget();
}

void Troop::StartCloseIn() {
    City* target = OrderTargetCity();
    if (!ValidCity(target)) return;
    order->orderState = 2;
    NetCmd02(this, target->CellX() - 2, target->UnitCellY() - 2);
    orderWait = 0;
}

// States 3, 17 and 4 attack with no city limit, and any other nonzero state limits the search to
// its target city. A successful attack switches the order to state 6.
void Troop::StartAssault() {
    const int8_t s = order->orderState;
    bool attacked = false;
    if (s == 3 || s == 17 || s == 4)
        attacked = AttackNearestEnemy(-1);
    else if (s != 0)
        attacked = AttackNearestEnemy(order->targetCityId);
    if (attacked) order->orderState = 6;
}

// Walks a kept copy of the field units, so the commands issued on the way do not disturb the walk.
// It touches only standing (state 10), in-play officer-kind-1 troops with action 0, no 0x02 or
// 0x08 flag, and order state wanted. A targetCityId of 0 sends them to assault; any other value
// retargets them. Returns the number of troops touched.
int16_t Troop::OrderAllInState(int8_t wanted, int32_t targetCityId) {
    Kingdom* k = TroopKingdom(owner);
    if (!k) return 0;
    int16_t touched = 0;
    for (Troop* t : KeptValues<Troop>(k->fieldUnits)) {
        if (t->OfficerKind() != 1 || t->state != 10 || t->outOfPlay || t->actionCode != 0 ||
            t->order->orderState != wanted || (t->flags & 0x0A))
            continue;
        if (targetCityId == 0) {
            t->StartAssault();
            t->orderWait = 0;
        } else {
            t->order->targetCityId = targetCityId;
        }
        ++touched;
    }
    return touched;
}

void Troop::SetGatherCell() {
    City* home = HomeCity();
    if (!ValidCity(home)) return;
    // The gathering cell is two cells up and left of the home city, and the wander direction is
    // reset.
    order->gatherX = static_cast<int16_t>(home->CellX() - 2);
    order->gatherY = static_cast<int16_t>(home->UnitCellY() - 2);
    order->wanderDirection = 0;
}

void Troop::ReturnHome(int32_t patrolParam, bool goHome) {
    if (goHome) {
        // The state change and orderWait happen even when this side does not decide the troop.
        order->orderState = 17;
        orderWait = 10;
    }
    if (!DecidesHere() || AttachedFollower()) return;
    SetGatherCell();
    // A negative owner is clamped to slot 0. An inactive side drops the order to state 0.
    if (!TheBattleMap || !TheBattleMap->sideActive[owner > 0 ? owner : 0]) {
        order->orderState = 0;
        return;
    }
    City* home = HomeCity();
    if ((flags & 0x0A) || !ValidCity(home)) return;
    if (!goHome) {
        PickTargetFromHomeCity();
        RandomWanderB(this, patrolParam);
    } else if (home->rallyX < 1 && home->rallyY < 1) {
        FollowCity(home);
        orderWait = 1;
    } else {
        NetCmd02(this, home->rallyX, home->rallyY);
    }
}

void Troop::OrderEnterCity(int32_t cityId) {
    if (!DecidesHere()) return;
    SetGatherCell();
    City* city = TheBattleMap ? TheBattleMap->CityById(cityId) : nullptr;
    if (ValidCity(city)) {
        order->targetCityId = cityId;
        order->orderState = 9;
        NetCmd09(this, city, skill);
    } else {
        NetCmdHalt(this);
        order->orderState = 6;
    }
}

void Troop::OrderTargetObject(Troop* object) {
    if (!DecidesHere()) return;
    SetGatherCell();
    order->orderState = 10;
    if (object) NetCmdTargetTroop(this, object);
}

// The three route points sit 12 apart in officer values from kOrderA, each holding a troop
// template at +0 and a cell at +4 and +8, with the Y value halved. Odd stages aim at that
// template's troop while it is usable, otherwise they advance. Even stages aim at the cell unless
// it is 0,0 or routeWait is -2. Returns the stage aimed at, or 7 once every stage is passed.
int8_t Troop::NextRouteStep(int16_t& x, int16_t& y) {
    static constexpr uint32_t kPoint[3] = {OfficerLayout::kOrderA, OfficerLayout::kOrderA + 12,
                                           OfficerLayout::kOrderA + 24};
    while (routeStage >= 1 && routeStage <= 6) {
        const uint32_t point = kPoint[(routeStage - 1) / 2];
        if (routeStage % 2 == 1) {
            const int32_t who = OfficerValue(point);
            Troop* t = who != 0 ? FindTroopByTemplate(who) : nullptr;
            if (t && !(t->flags & 0x40) && !t->IsGone() && !t->outOfPlay) {
                x = t->cellX;
                y = t->cellY;
                return routeStage;
            }
            ++routeStage;
            routeWait = -1;
        } else {
            const int32_t px = OfficerValue(point + 4), py = OfficerValue(point + 8) / 2;
            if (routeWait == -2 || (px == 0 && py == 0)) {
                ++routeStage;
                continue;
            }
            x = static_cast<int16_t>(px);
            y = static_cast<int16_t>(py);
            return routeStage;
        }
    }
    return routeStage;
}

// Mode 2 ends the route according to the officer's action AI value: 1 roams in state 12, and 3
// closes in with stormThenRoam set, which AttackNearestEnemy uses to search the whole map and to
// roam when no fallback city is left. Other values return false. Mode 1 anchors at the current
// cell for CheckOrderArrival's leash and moves to the goal. Any other mode halts.
bool Troop::ApplyRouteControl(int32_t mode) {
    switch (mode) {
    case 2: {
        const int32_t endAi = OfficerValue(OfficerLayout::kActionAi);
        if (endAi == 1) {
            order->orderState = 12;
            return true;
        }
        if (endAi == 3) {
            order->orderState = 2;
            order->stormThenRoam = 1;
            return true;
        }
        return false;
    }
    case 1:
        anchorX = cellX;
        anchorY = cellY;
        return ApplyCmd02(goalX, goalY);
    default:
        ApplyHalt();
        return true;
    }
}

void Troop::ResumeOrder() {
    if (order->orderState == 5) {
        order->orderState = 1;
        MarchOnTarget();
    } else if (order->orderState == 6) {
        City* target = OrderTargetCity();
        if (!ValidCity(target)) return;
        order->orderState = 2;
        NetCmd02(this, target->CellX() - 2, target->UnitCellY() - 2);
        orderWait = 0;
    }
}

// Returns the first field troop in the stage's kingdom lists whose person number equals
// templateId, or null before the stage is set. It walks the lists directly rather than through a
// kept copy.
Troop* FindTroopByTemplate(int32_t templateId) {
    if (!TheBattleMap || !TheBattleMap->stageSet) return nullptr;
    LinkList* kingdoms = StageKingdoms();
    if (!kingdoms) return nullptr;
    for (uintptr_t k = kingdoms->First(); k != 0; k = kingdoms->Next()) {
        LinkList& units = reinterpret_cast<Kingdom*>(k)->fieldUnits;
        for (uintptr_t u = units.First(); u != 0; u = units.Next()) {
            auto* t = reinterpret_cast<Troop*>(u);
            if (t->OfficerValue(OfficerLayout::kPersonNumber) == templateId) return t;
        }
    }
    return nullptr;
}
