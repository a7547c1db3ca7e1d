#include "DemoRaid.h"

#include "engine/LinkList.h"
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

} // namespace demoraid
