/*
 * Sets every city of the current stage's kingdoms to the starting resources of one level, gives
 * each kingdom its alliance group and marks its side active on the battle map. It then records the
 * player's side and kingdom, switches the player's side back off and lists the stage as set up.
 * Without a stage or its kingdom list, only the settings word and the flag change.
 */
#include "troops/StageEconomy.h"

#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "world/BattleMap.h"
#include "world/StartingResources.h"

#include <algorithm>

uint8_t StageEconomyFlag = 0;

void SetUpStageEconomy(int32_t playerKingdom, int32_t level, const int32_t* alliances) {
    namespace sr = startingresources;
    if (TheScreenSettings) TheScreenSettings->fifthLevel = 5;
    StageEconomyFlag = 0;
    Zu_StageSet* stage = CurrentStageSet();
    BattleMap* map = TheBattleMap;
    if (!stage || !stage->kingdoms) return;
    // A level outside the four resource levels takes the nearest.
    const int32_t l = std::clamp(level, 0, 3);
    int32_t i = 0;
    // i counts kingdoms in list order, so the third kingdom takes alliances[2] and side 3.
    for (uintptr_t v = stage->kingdoms->First(); v != 0; v = stage->kingdoms->Next(), ++i) {
        Kingdom* k = reinterpret_cast<Kingdom*>(v);
        for (uintptr_t cv = k->cities.First(); cv != 0; cv = k->cities.Next()) {
            City* city = reinterpret_cast<City*>(cv);
            for (int b = 0; b < 4; ++b)
                city->SetInt(sr::kBaseColumns[b], sr::kBase[b] * sr::kPercent[l] / 100);
            // A kingdom of kind 2 keeps no soldiers waiting.
            if (k->NationKind() == 2) city->SetInt(sr::kBaseColumns[3], 0);
            for (int c = 0; c < 3; ++c)
                city->SetInt(sr::kCapColumn + 4 * uint32_t(c), sr::kCaps[l][c]);
        }
        if (alliances) k->SetAllianceGroup(alliances[i]);
        if (map && i + 1 <= BattleMap::kSides) map->sideActive[i + 1] = 1;
    }
    stage->playerSide = playerKingdom;
    stage->playerKingdom = map ? map->FindKingdom(playerKingdom) : nullptr;
    // This must follow the loop, which turned every kingdom's side on, including the player's.
    if (map && playerKingdom >= 1 && playerKingdom <= BattleMap::kSides) map->sideActive[playerKingdom] = 0;
    if (map) map->economyStages.Add(reinterpret_cast<uintptr_t>(stage));
}
