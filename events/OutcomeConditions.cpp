/*
 * Decides whether a scripted stage-outcome event's condition holds, with the current stage's
 * kingdoms, cities, troops and gates as input. TestOutcomeCondition reads the stage and the
 * event's general id once, then switches on the event code. Each code is a test on the player's
 * kingdom, a listed set of cities, a troop group or a gate. The helpers above it walk kingdom,
 * city and troop lists through WalkList and the AnyFieldTroop and AnyCityTroop queries. A result
 * of 1 means the condition holds and 0 that it does not, and any code not handled gives 0.
 */
#include "events/EventManager.h"

#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "events/EventRecord.h"
#include "events/WorldQueries.h"
#include "records/SubCastle.h"
#include "troops/CastleGate.h"
#include "world/BattleMap.h"

using Event = events::EventRecord;
using events::AnyCityTroop;
using events::AnyFieldTroop;
using events::Group;
using events::KingdomOfNation;
using events::OfficerField;
using events::OfficerInPlay;
using events::WalkList;
using L = OfficerLayout;

namespace {

constexpr uint8_t kDeadState = 13;
constexpr uint32_t kCityMorale = 56; // "民心值"
constexpr int32_t kBrokenGate = 2;
constexpr int32_t kTeamGame = 2;

// A missing kingdom counts as not beaten, so every test built on this is false without a player
// kingdom.
bool RulerLost(const Kingdom* k) {
    return k && k->beaten != 0;
}

// Needs both the beaten flag and the no-city flag: a beaten kingdom that still holds a city has
// not fallen.
bool Fallen(const Kingdom* k) {
    return RulerLost(k) && k->noCity != 0;
}

// The cities of the event's general id and its six parameters, 0 included (it finds none).
template <class F>
bool AnyListedCity(EventManager& m, const Event& e, F&& f) {
    // The general id is tested first, then parameters 1 to 6 in order. The first found city that f
    // accepts ends the search with true.
    for (const int32_t id : {e.Int(EventLayout::kGeneral), e.Param(1), e.Param(2), e.Param(3), e.Param(4),
                             e.Param(5), e.Param(6)})
        if (City* c = m.FindCity(id); c && f(c)) return true;
    return false;
}

// A ruler that can still lead the player's kingdom: on the field inside the active area, in a
// city, or held in a sub-castle.
bool HasPlayerRuler(Kingdom& k) {
    // Only an attribute-1 officer that is controllable and still in play can lead. A field troop
    // must also not be in ambush and must stand inside the active area.
    auto leads = [](Troop* t) {
        return t->officer && OfficerField(t, L::kAttribute) == 1 && OfficerField(t, L::kControllable) != 0 &&
               OfficerInPlay(t->officer);
    };
    if (WalkList<Troop>(&k.fieldUnits, [&](Troop* t) {
            return leads(t) && OfficerField(t, L::kAmbush) == 0 && events::InActiveArea(t->cellX, t->cellY);
        }))
        return true;
    // A city counts if any of its troops can lead, or if any sub-castle has its garrison flag set,
    // whatever troop is there.
    return WalkList<City>(&k.cities, [&](City* c) {
        return WalkList<Troop>(&c->units, leads) ||
               WalkList<SubCastle>(&c->subCastles, [](SubCastle* s) { return s->garrisonFlag != 0; });
    });
}

// Group 0 names no group, so it is never wiped out.
bool GroupWipedOut(Zu_StageSet& stage, int32_t group) {
    if (group == 0) return false;
    // Field troops keep the group alive in two ways: attribute-1 officers while in play, and other
    // troops while their state is not kDeadState.
    if (AnyFieldTroop(stage, [&](Kingdom*, Troop* t) {
            return Group(t) == group &&
                   (OfficerField(t, L::kAttribute) == 1 ? OfficerInPlay(t->officer) : t->state != kDeadState);
        }))
        return false;
    // Troops inside cities count only by their officer being in play.
    return !AnyCityTroop(stage,
                         [&](Kingdom*, Troop* t) { return Group(t) == group && OfficerInPlay(t->officer); });
}

} // namespace

// The stage-outcome tests: they only say whether the condition holds; the fired event's commands
// end the stage. None holds in network play, where code 38 ends a team game itself on the host.
int EventManager::TestOutcomeCondition(Event& e) {
    Zu_StageSet& stage = *CurrentStageSet();
    const int32_t id = e.Int(EventLayout::kGeneral);
    if (Networked()) {
        GameController* c = TheGameController;
        // Only the host of a team game acts, and only when code 38's group is wiped out. The team
        // result is sent and applied here, while the function still returns 0.
        if (e.Code() == 38 && c->isHost && c->gameKind == kTeamGame && stage.playerKingdom &&
            GroupWipedOut(stage, id)) {
            // A first parameter of 1 makes team 2 the winner; any other value makes team 1 the
            // winner.
            const int32_t team = e.Param(1) == 1 ? 2 : 1;
            stage.SendTeamWinner(team);
            stage.EndWithTeamWinner(team);
        }
        return 0;
    }
    Kingdom* player = events::PlayerKingdom(stage);
    switch (e.Code()) {
    case 21:
        return Fallen(player);
    case 23:
        // Holds as soon as one found city is on a side other than the player's; ids that name no
        // city are skipped.
        return AnyListedCity(*this, e, [&](City* c) { return c->ownerSide != stage.playerSide; });
    case 24:
        return RulerLost(player);
    case 25:
        return player && player->outcomeFlagD != 0 && player->outcomeFlagC != 0;
    case 29: {
        // The player's kingdom by its side, not by its "國家索引".
        Kingdom* k = events::KingdomOfSide(stage.playerSide);
        return !k || !HasPlayerRuler(*k);
    }
    case 30: {
        // any records that some kingdom has the general id as its nation; ruler records whether
        // the last kingdom tested has an uncaptured, non-famous ruler.
        bool any = false;
        bool ruler = false;
        WalkList<Kingdom>(stage.kingdoms, [&](Kingdom* k) {
            if (k->Int(KingdomLayout::kNation) != id) return false;
            any = true;
            auto isRuler = [](Troop* t) {
                return t->officer && OfficerField(t, L::kAttribute) == 1 &&
                       OfficerField(t, L::kFamous) == 0 && OfficerInPlay(t->officer);
            };
            ruler =
                WalkList<Troop>(&k->fieldUnits,
                                [&](Troop* t) { return isRuler(t) && OfficerField(t, L::kAmbush) == 0; }) ||
                WalkList<City>(&k->cities, [&](City* c) { return WalkList<Troop>(&c->units, isRuler); });
            return ruler;
        });
        // Holds when no kingdom has that nation, or when the tested kingdoms show no such ruler.
        return !any || !ruler;
    }
    case 31:
        return stage.winFlagA != 0;
    case 32:
        return stage.winFlagB != 0;
    case 33: {
        Kingdom* first = nullptr;
        WalkList<Kingdom>(stage.kingdoms, [&](Kingdom* k) {
            // Finds the first kingdom of nation kind 3; RulerLost then gives false if there is
            // none.
            if (k->NationKind() == 3) first = k;
            return first != nullptr;
        });
        return RulerLost(first);
    }
    case 34:
        return !WalkList<Kingdom>(stage.kingdoms, [&](Kingdom* k) {
            return k->NationKind() == 1 && WalkList<Troop>(&k->fieldUnits, [&](Troop* t) {
                       // Holds when no nation-kind-1 kingdom has a live officer troop in the
                       // active area. Troops in ambush, and officer kinds 5 and 10, do not count.
                       if (!t->officer || OfficerField(t, L::kAmbush) != 0) return false;
                       if (!events::InActiveArea(t->cellX, t->cellY)) return false;
                       const int32_t kind = OfficerField(t, L::kAttribute);
                       if (kind == 1) return OfficerInPlay(t->officer);
                       return kind != 5 && kind != 10 && t->state != kDeadState;
                   });
        });
    case 35: {
        City* city = FindCity(id);
        // Example: city morale 60 with a first parameter of 50 holds, and a missing city fails.
        return city && city->Int(kCityMorale) >= e.Param(1);
    }
    case 36:
        for (int n = 1; n <= 6; ++n) {
            // Zero parameters are skipped, so an event whose six parameters are all zero holds.
            if (e.Param(n) == 0) continue;
            const Troop* t = FindTroop(e.Param(n));
            if (!t || t->owner != stage.playerSide || t->outOfPlay != 0) return 0;
        }
        return 1;
    case 37:
        // Holds when every found listed city is the player's, and also when no listed id finds a
        // city.
        return !AnyListedCity(*this, e, [&](City* c) { return c->ownerSide != stage.playerSide; });
    case 38:
        return GroupWipedOut(stage, id);
    case 39: {
        CastleGate* gate = nullptr;
        WalkList<Kingdom>(stage.kingdoms, [&](Kingdom* k) {
            return WalkList<CastleGate>(&k->gates, [&](CastleGate* g) {
                // The event's y is twice the gate's cell row: a gate at column 4, row 7 matches
                // parameters 4 and 14.
                if (g->cellX == e.Param(1) && 2 * g->cellY == e.Param(2)) gate = g;
                return gate != nullptr;
            });
        });
        return gate && gate->openState == kBrokenGate;
    }
    case 58:
        // Holds when every found listed city has its dead flag set, or when none is found.
        return !AnyListedCity(*this, e, [](City* c) { return c->dead == 0; });
    default:
        return 0;
    }
}
