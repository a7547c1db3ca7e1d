#include "DemoRaid.h"

#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <string_view>

namespace demoraid {
namespace {
constexpr int kRed = 2;                    // the enemy kingdom's side
constexpr uint32_t kKingdomAlert = 56;     // "武將警戒"
constexpr int32_t kAlert = 10;             // cells a standing captain watches: the keep's ground is in reach
constexpr int16_t kRaidX = 10, kRaidY = 6; // north of the keep, out of sight of blue's bands south of it
// A raider of old: too strong-willed for a market's recruiting to win him over.
constexpr int32_t kRaiderStrength = 88;
constexpr int kBlueKeep = 1, kBlueMill = 2; // the city ids the demo stage gives them
} // namespace

void ReworkForRaid(LinkList&) {
    Kingdom* red = TheBattleMap ? TheBattleMap->kingdomTable[kRed] : nullptr;
    if (!red) return;
    // A standing computer captain with a hostile city in his watch and no enemy nearer storms it.
    red->SetInt(kKingdomAlert, kAlert);
    for (auto* t : ListValues<Troop>(red->fieldUnits))
        if (t->officer && t->officer->Name() == std::string_view("Ma Tai")) {
            t->SetCell(kRaidX, kRaidY, t->garrison);
            t->officer->Set(OfficerLayout::kStrength, kRaiderStrength);
        }
}

void ReworkForRaidOnTheMill(LinkList& events) {
    ReworkForRaid(events);
    City* keep = TheBattleMap ? TheBattleMap->CityById(kBlueKeep) : nullptr;
    City* mill = TheBattleMap ? TheBattleMap->CityById(kBlueMill) : nullptr;
    if (!keep || !mill) return;
    for (auto* o : ListValues<OfficerRecord>(keep->generals))
        if (o->Name() == std::string_view("Wen Li")) {
            keep->generals.RemoveValue(uintptr_t(o));
            mill->generals.Add(uintptr_t(o));
            return;
        }
}

} // namespace demoraid
