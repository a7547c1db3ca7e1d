#include "Program/GameController.h"
#include "Program/NetworkMaps.h"
#include "Program/StageSet.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyWindows.h"
#include "records/Kingdom.h"
#include "records/TemplateTables.h"
#include "world/BattleMap.h"

#include <string>

namespace {
// Kingdoms 1..8 are a battle's first side, 9..16 its second: a player's general choice is the
// kingdom id, and the picker's second column starts at choice 9.
constexpr int kSideSize = 8;
constexpr int kGenerals = 2 * kSideSize;
} // namespace

int Zu_LocalSet::LoadCampaignStage(uint32_t map) {
    if (!controller || !TheBattleMap || !TheBattleMap->scenario) return 0;
    const char* file = NetworkMapFile(int(map));
    if (!*file) return 0;
    if (!controller->templateTables) controller->templateTables = new TemplateTables;
    // The start keeps the stage read here and adds its map and companion files.
    if (!controller->templateTables->ReadMainFile(file)) return 0;
    int sides = 0;
    if (Zu_StageSet* stage = CurrentStageSet())
        for (uintptr_t v = stage->kingdoms->First(); v != 0; v = stage->kingdoms->Next())
            if (reinterpret_cast<Kingdom*>(v)->NationKind() < 2) ++sides;
    return sides;
}

void Win208Window::LoadGeneralList() {
    generals.assign(kGenerals, RoomGeneral{});
    for (int n = 0; n < kGenerals; ++n)
        generals[size_t(n)].side = n < kSideSize ? 1 : 2;
    Zu_StageSet* stage = session && session->shownStage ? CurrentStageSet() : nullptr;
    if (!stage) {
        generals.clear();
        return;
    }
    for (uintptr_t v = stage->kingdoms->First(); v != 0; v = stage->kingdoms->Next()) {
        const Kingdom* k = reinterpret_cast<Kingdom*>(v);
        if (k->NationKind() < 2 && k->nationIndex >= 1 && k->nationIndex <= kGenerals)
            generals[size_t(k->nationIndex - 1)].name = k->Text(KingdomLayout::kName, 20);
    }
}
