/*
 * Chooses a kingdom's campaign target and gives its own cities roles toward it. PickTargetCity
 * scores hostile cities by distance and kind and stores the lowest-scoring one in targetCityId. It
 * then clears every own city's campaignTarget to -1 and marks the five nearest live ones: the
 * three nearest get the target's id, the next two get 0. ChooseStagingCity reads both values, so
 * it acts only after PickTargetCity has run: a city still at -1 with enough units picks a friendly
 * city nearer the target to gather at. RecallTroopsTargeting sends home the kingdom's field troops
 * whose order aims at a given city.
 */
#include "engine/KeptValues.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace {
constexpr size_t kMostCandidates = 200;
constexpr int kNearest = 5;
constexpr int kAttackers = 3;

// False without a battle map or for a side outside 0..kSides-1, so callers may pass any owner
// side.
bool SideActive(int32_t side) {
    return TheBattleMap && side >= 0 && side < BattleMap::kSides && TheBattleMap->sideActive[side] != 0;
}

// Measured on the exit cells; the offset comes before the absolute value, so it is not symmetric.
int32_t Distance(const City& a, const City& b) {
    return std::abs(a.exitX - b.exitX - 2) + std::abs(a.exitY - b.exitY - 2);
}

// Extra cost by city kind, in percent of the distance; a higher weight makes a city less likely to
// be chosen. Kind 0 costs 30 when its owner's side is inactive, 40 when the owner's nation kind is
// 2, and 60 otherwise; unlisted kinds add nothing.
int32_t Weight(const City& h) {
    switch (h.Kind()) {
    case 0: {
        if (!SideActive(h.ownerSide)) return 30;
        const Kingdom* owner = TheBattleMap->FindKingdom(h.ownerSide);
        return owner && owner->NationKind() == 2 ? 40 : 60;
    }
    case 1:
    case 7:
        return 50;
    case 2:
    case 3:
    case 10:
        return 70;
    case 6:
        return 60;
    default:
        return 0;
    }
}

// War is relation value 3 in the asking kingdom's table; a null kingdom is at war with nobody.
bool AtWar(const Kingdom* from, int32_t side) {
    return from && side >= 0 && side <= Kingdom::kMaxNations && from->relations[side] == 3;
}
} // namespace

void Kingdom::PickTargetCity() {
    // Nation kinds 2 and 3 and inactive sides keep their earlier target.
    if (NationKind() == 2 || NationKind() == 3 || !SideActive(nationIndex) || !TheBattleMap) return;
    // The kingdoms' daily step runs in a battle frame: its walks and its table ask the heap for
    // nothing.
    const KeptValues<Kingdom> kingdoms(StageKingdoms());
    const KeptValues<City> own(cities);

    struct Candidate {
        City* city = nullptr;
        int64_t score = 0;
    };
    // An entry belongs to a position in the hostile walk, not to a city. Each own city walks the
    // same kingdoms in the same order, and its k-th eligible hostile city adds its score to entry
    // k.
    std::array<Candidate, kMostCandidates> candidates;
    size_t weighed = 0, lastWalk = 0;
    for (City* c : own) {
        const Kingdom* ownerKingdom = TheBattleMap->FindKingdom(c->ownerSide);
        size_t k = 0;
        for (Kingdom* h : kingdoms) {
            if (h->nationIndex == c->ownerSide || !AtWar(ownerKingdom, h->nationIndex)) continue;
            for (City* city : KeptValues<City>(h->cities)) {
                if (city->dead || city->ownerSide == c->ownerSide) continue;
                // Beyond the table's bound a hostile city is not weighed.
                if (k >= kMostCandidates) continue;
                const int32_t d = Distance(*c, *city);
                // The score is the distance raised by the weight percent: d 20 with weight 50
                // gives 20 + 20 * 50 / 100 = 30. The 64-bit product cannot overflow.
                const int64_t s = d + int64_t{d} * Weight(*city) / 100;
                if (k >= weighed)
                    candidates[weighed++] = {city, s};
                else
                    candidates[k].score += s;
                ++k;
            }
        }
        // Every own city, dead or live, loses its earlier role here; the nearest-five pass below
        // hands roles back out.
        c->campaignTarget = -1;
        // Only the last own city's walk length survives the loop, and it limits the search below.
        lastWalk = k;
    }

    City* target = nullptr;
    int64_t best = 0;
    // The lowest summed score wins; on a tie the earlier entry stays, since the compare is strict.
    for (size_t i = 0; i < lastWalk && i < weighed; ++i) {
        if (!target || candidates[i].score < best) {
            target = candidates[i].city;
            best = candidates[i].score;
        }
    }
    // With no candidate the kingdom ends at -1, which ChooseStagingCity treats as no target.
    targetCityId = -1;
    if (!target) return;
    targetCityId = target->id;

    City* nearest[kNearest] = {};
    int32_t distance[kNearest] = {};
    for (City* c : own) {
        if (c->dead) continue;
        const int32_t d = Distance(*c, *target);
        int place = 0;
        // Insertion into the five held cities, sorted by distance. Place is the first empty slot
        // or the first slot that is strictly farther, so an equal distance goes after the cities
        // already there. Example: held distances {4, 9, 12} and d 9 give place 2.
        while (place < kNearest && nearest[place] && distance[place] <= d)
            ++place;
        if (place == kNearest) continue;
        // Shifting from the end drops the fifth city when all five slots were full.
        for (int i = kNearest - 1; i > place; --i) {
            nearest[i] = nearest[i - 1];
            distance[i] = distance[i - 1];
        }
        nearest[place] = c;
        distance[place] = d;
    }
    for (int i = 0; i < kNearest; ++i)
        if (nearest[i]) nearest[i]->campaignTarget = i < kAttackers ? target->id : 0;
}

void City::ChooseStagingCity() {
    if (!TheBattleMap) return;
    Kingdom* k = TheBattleMap->FindKingdom(ownerSide);
    if (!k || k->targetCityId <= 0 || k->NationKind() == 2 || k->NationKind() == 3) return;
    // Only a city holding more units than settings[4] stages, and only while the kingdom has fewer
    // than 24 field generals.
    if (!SideActive(k->nationIndex) || units.GetCount() <= settings[4] || k->fieldGeneralCount >= 24) return;
    City* target = TheBattleMap->CityById(k->targetCityId);
    // A city that PickTargetCity gave a role (0 or the target's id) does not stage.
    if (!target || target->dead || campaignTarget >= 0) return;

    const int32_t own = Distance(*this, *target);
    City* staging = nullptr;
    int32_t nearest = 0;
    for (City* o : KeptValues<City>(k->cities)) {
        // A candidate must be strictly nearer the target than this city, by the same offset
        // Distance. Among those, the one nearest this city by plain exit distance, with no offset,
        // wins; on a tie the first one wins.
        if (o == this || o->dead || Distance(*o, *target) >= own) continue;
        const int32_t d = std::abs(o->exitX - exitX) + std::abs(o->exitY - exitY);
        if (!staging || d < nearest) {
            staging = o;
            nearest = d;
        }
    }
    // With no candidate, stagingFlag drops to 0 and stagingCity keeps its old value.
    if (!staging) {
        stagingFlag = 0;
        return;
    }
    stagingCity = staging;
    stagingFlag = 1;
}

void Kingdom::RecallTroopsTargeting(int cityId) {
    for (Troop* t : KeptValues<Troop>(fieldUnits)) {
        // Mode 6 marks the troops drawn in their kingdom's colours for every nation, which the map
        // view never offers as targets either: they keep their way.
        if (t->drawingMode == 6 || t->state == 13 || t->hidden) continue;
        // Only troops with a live order (orderState not 0) aimed at this city are sent home.
        if (!t->order || t->order->orderState == 0 || t->order->targetCityId != cityId) continue;
        t->ReturnHome(0, false);
    }
}
