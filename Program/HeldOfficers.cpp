/*
 * Counts the distinct officer units a kingdom holds by gathering candidates from its field list,
 * its cities' units and sub-castle leaders and, when gameKind is 2, units it owns in allied
 * cities, then returning the number gathered. Candidates pass through one dedup step, so a unit
 * reached by two lists counts once.
 */
#include "Program/HeldOfficers.h"

#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"

#include <algorithm>

namespace {

// A null kingdom is never listed; otherwise only nation kinds 0 and 1 are.
bool Listed(const Kingdom* k) {
    return k && (k->NationKind() == 0 || k->NationKind() == 1);
}

// A troop without an officer never counts; one with an officer counts only for attribute 1 and
// policy 0.
bool CountsAsOfficerUnit(const Troop* u) {
    return u->officer && u->officer->Get(OfficerLayout::kAttribute) == 1 &&
           u->officer->Get(OfficerLayout::kPolicy) == 0;
}

} // namespace

int32_t OfficerUnitsHeld(Kingdom& k, const std::vector<Kingdom*>& kingdoms, int32_t gameKind) {
    std::vector<const Troop*> held;
    // Linear search keeps held free of duplicates, so its size is the answer; cost grows with the
    // square of the candidates.
    auto hold = [&held](const Troop* u) {
        if (std::find(held.begin(), held.end(), u) == held.end()) held.push_back(u);
    };
    for (Troop* u : ListValues<Troop>(k.fieldUnits))
        if (u->state != 6 && CountsAsOfficerUnit(u)) hold(u);
    for (City* city : ListValues<City>(k.cities)) {
        for (Troop* u : ListValues<Troop>(city->units))
            if (CountsAsOfficerUnit(u)) hold(u);
        // Sub-castle leaders skip the officer test; they count only when their owner equals the
        // city's ownerSide.
        for (SubCastle* sub : ListValues<SubCastle>(city->subCastles))
            if (sub->leader && sub->leader->owner == city->ownerSide) hold(sub->leader);
    }
    if (gameKind == 2) {
        // Allies by nation index, over every index a relation table has.
        Kingdom* allies[Kingdom::kMaxNations + 1] = {};
        // The range check keeps the index inside allies; a later kingdom with the same index
        // replaces an earlier one.
        for (Kingdom* other : kingdoms)
            if (Listed(other) && other->nationIndex >= 0 && other->nationIndex <= Kingdom::kMaxNations)
                allies[other->nationIndex] = other;
        for (int a = 0; a <= Kingdom::kMaxNations; ++a) {
            Kingdom* ally = allies[a];
            // Skips empty indexes, the kingdom itself and any nation whose relation entry is not
            // 1.
            if (!ally || ally == &k || k.relations[a] != 1) continue;
            for (City* city : ListValues<City>(ally->cities))
                for (Troop* u : ListValues<Troop>(city->units))
                    if (u->owner == k.nationIndex && CountsAsOfficerUnit(u)) hold(u);
        }
    }
    return static_cast<int32_t>(held.size());
}
