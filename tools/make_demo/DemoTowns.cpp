#include "DemoTowns.h"

#include "records/City.h"
#include "records/CityWorks.h"
#include "world/BattleMap.h"

namespace demotowns {
namespace {

constexpr int32_t kBlueMill = 2; // the city id the demo stage gives Blue Mill

City* MillOfKind(int32_t kind) {
    City* mill = TheBattleMap ? TheBattleMap->CityById(kBlueMill) : nullptr;
    if (mill) mill->SetInt(CityLayout::kKind, kind);
    return mill;
}

} // namespace

void ReworkMillAsTown(LinkList&) {
    MillOfKind(1);
}

// The camp raises bandits ("山賊", special line 6) and keeps three of them.
void ReworkMillAsCamp(LinkList&) {
    constexpr int32_t kBandits = 6;
    if (City* camp = MillOfKind(6)) {
        camp->SetInt(CityWorkColumns::kSpecialBarracks, 15 + kBandits);
        camp->SetInt(CityWorkColumns::kSpecialTroops + 4 * kBandits, 3);
    }
}

} // namespace demotowns
