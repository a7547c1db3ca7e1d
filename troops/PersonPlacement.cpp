/*
 * Draws random cities from the battle map's city table and takes the first kind-4 sub-castle that
 * has no second occupant and is not full. The troop joins that keep's second units, with hp and mp
 * refilled and loyalty reset from its person template. If every try lands on an empty slot or a
 * city without such a keep, nothing changes and the call returns false.
 */
#include "troops/PersonPlacement.h"

#include "engine/LinkList.h"
#include "platform/CRand.h"
#include "records/City.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopOrderCounts.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kTries = 23;
using L = OfficerLayout;

SubCastle* FreeKeep(City& city) {
    for (uintptr_t v = city.subCastles.First(); v != 0; v = city.subCastles.Next()) {
        auto* sc = reinterpret_cast<SubCastle*>(v);
        if (sc->Kind() == 4 && SubCastleSecondOccupant(*sc) == 0 && !SubCastleFull(sc)) return sc;
    }
    return nullptr;
}
} // namespace

bool PlaceInRandomSubCastle(Troop* troop) {
    BattleMap* map = TheBattleMap;
    if (!troop || !map || !troop->officer) return false;
    // Only the filled part of the table is drawn from, and never beyond its size.
    const int32_t count = std::min<int32_t>(map->cityCount, BattleMap::kCities);
    if (count <= 0) return false;
    for (int i = 0; i < kTries; ++i) {
        City* city = map->cities[platform::rand() % count];
        // An empty slot of the table costs a try.
        if (!city) continue;
        SubCastle* keep = FreeKeep(*city);
        if (!keep) continue;
        OfficerRecord& o = *troop->officer;
        o.Set(L::kHp, o.Get(L::kMaxHp));
        o.Set(L::kMp, o.Get(L::kMaxMp));
        if (const uint8_t* tmpl = GeneralTemplate(o.Get(L::kPersonNumber))) {
            int32_t loyalty;
            // The template is raw bytes, so the loyalty word is copied out at its offset rather
            // than read through a cast.
            std::memcpy(&loyalty, tmpl + L::kLoyalty, 4);
            o.Set(L::kLoyalty, loyalty);
        }
        // Garrison 2 keeps the troop off the field for the rules that test for garrison 0.
        troop->garrison = 2;
        keep->secondUnits.Add(reinterpret_cast<uintptr_t>(troop));
        return true;
    }
    return false;
}
