#include "troops/StageEconomy.h"

#include "Program/GameParameters.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "world/BattleMap.h"

#include <algorithm>

namespace {
// Block columns of a city: waiting soldiers and the three limits.
constexpr uint32_t kStandby = 44;        // "待命士兵"
constexpr uint32_t kDevelopmentCap = 60; // "開發上限"
constexpr uint32_t kCommerceCap = 64;    // "商業上限"
constexpr uint32_t kMoraleCap = 68;      // "民心上限"
// Columns of a castle scale's row: the three limits and the standby maximum.
constexpr int kRowDevelopmentCap = 2, kRowCommerceCap = 3, kRowMoraleCap = 4, kRowStandby = 7;
} // namespace

void SetUpStageEconomy(int32_t playerKingdom, int32_t level, const int32_t* alliances) {
    Zu_StageSet* stage = CurrentStageSet();
    BattleMap* map = TheBattleMap;
    if (!stage || !stage->kingdoms) return;
    const GameParameters& p = GameParams();
    // The level picks the castle scale row of the base values and limits, and its weight.
    const int32_t row = std::clamp(level, 0, 3);
    const int64_t percent = p.Game_Level_Weight[std::clamp(level, 0, 2)];
    auto weighed = [percent](int32_t base) { return int32_t(int64_t(base) * percent / 100); };
    int32_t i = 0;
    for (uintptr_t v = stage->kingdoms->First(); v != 0; v = stage->kingdoms->Next(), ++i) {
        Kingdom* k = reinterpret_cast<Kingdom*>(v);
        for (uintptr_t cv = k->cities.First(); cv != 0; cv = k->cities.Next()) {
            City* city = reinterpret_cast<City*>(cv);
            city->SetInt(CityLayout::kPopulation, weighed(p.cityScaleStart[0][row]));
            city->SetInt(CityLayout::kGold, weighed(p.cityScaleStart[1][row]));
            city->SetInt(CityLayout::kFood, weighed(p.cityScaleStart[2][row]));
            city->SetInt(kStandby, k->NationKind() == 2 ? 0 : weighed(p.siteRows[row][kRowStandby]));
            city->SetInt(kDevelopmentCap, p.siteRows[row][kRowDevelopmentCap]);
            city->SetInt(kCommerceCap, p.siteRows[row][kRowCommerceCap]);
            city->SetInt(kMoraleCap, p.siteRows[row][kRowMoraleCap]);
        }
        if (alliances) k->SetAllianceGroup(alliances[i]);
        if (map && i + 1 <= BattleMap::kSides) map->sideActive[i + 1] = 1;
    }
    stage->playerSide = playerKingdom;
    stage->playerKingdom = map ? map->FindKingdom(playerKingdom) : nullptr;
    if (map && playerKingdom >= 1 && playerKingdom <= BattleMap::kSides) map->sideActive[playerKingdom] = 0;
    if (map) map->economyStages.Add(reinterpret_cast<uintptr_t>(stage));
}
