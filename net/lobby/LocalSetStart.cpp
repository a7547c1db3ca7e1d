#include "net/Zu_LocalSet.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "net/RoomSessionLink.h"
#include "net/lobby/SlotFields.h"
#include "world/BattleMap.h"
#include "world/RandomMapGenerator.h"
#include "world/VirtualKingdoms.h"

int32_t OptionOneValue(uint32_t option) {
    static const int32_t table[4] = {3, 9, 15, 21};
    return option < 4 ? table[option] : -1;
}

int32_t OptionThreeValue(uint32_t option) {
    static const int32_t table[4] = {7, 9, 11, 13};
    return option < 4 ? table[option] : -1;
}

void Zu_LocalSet::StartGame() {
    // Options outside their tables cannot start a game on this station.
    const int32_t one = OptionOneValue(room.Option(0));
    const int32_t three = OptionThreeValue(room.Option(2));
    if ((room.GameType() == 1 && one < 0) || (room.GameType() != 1 && three < 0) || room.Option(1) > 1 ||
        room.Option(3) > 3) {
        Log("Bad room options", 1200, int32_t(room.Option(0)));
        return;
    }
    room.SetStatus(lobby::kStatusStarted);
    SendRoomRecord();
    if (RoomSessionLink* link = Room()) link->SetBattleRunning(true);
    controller->netOptions[0] = room.GameType() == 1 ? one : int32_t(room.Option(0));
    controller->netOptions[1] = int32_t(room.Option(1));
    controller->netOptions[2] = room.GameType() == 1 ? int32_t(room.Option(2)) : three;
    controller->netOptions[3] = int32_t(room.Option(3));
    controller->syncRandom = room.Seed();
    controller->netGameType = int32_t(room.GameType());
    controller->campaignStage = uint8_t(room.MapIndex() + 100);
    controller->networked = 1;
    controller->gameKind = 2;
    // What the stage start reads of the room: a generated map or one of the fixed battles, their
    // officers' level and the starting resources.
    const bool generated = room.GameType() != 1 && room.MapIndex() < RoomMapCount;
    controller->randomMap = generated ? 1 : 0;
    controller->roomMapKind = room.GameType() == 1 ? 1 : 0;
    controller->startLevel = room.GameType() == 1 ? one : 0;
    controller->startResources = int32_t(room.Option(3));
    if (generated) GenerateRoomMap(three);
    CloseRoomWindows();
    clock.StartCountdown(10);
    state = 50;
}

void Zu_LocalSet::GenerateRoomMap(int32_t officersPerCity) {
    // Every station builds the same stage from the same room: the generator has no other input.
    // It works on the program's world and shared random state.
    if (!TheBattleMap || controller != TheGameController) return;
    RandomMapOptions options;
    options.sizeIndex = int32_t(room.MapIndex());
    options.localKingdom = int32_t(slotfields::Choice(OwnSlot()));
    options.officersPerCity = officersPerCity;
    options.resourceLevel = int32_t(room.Option(3));
    options.seed = room.Seed();
    // The alliance values in faction order.
    const int used = SlotCount();
    for (int s = 0; s < used; ++s) {
        const PlayerSlot& slot = controller->players[s];
        const uint32_t choice = slotfields::Choice(slot);
        if (slotfields::Id(slot) && choice >= 1 && choice <= 16)
            options.teams[choice - 1] = int32_t(slotfields::Alliance(slot));
    }
    const RandomMapSettings settings = RandomMapSettings::From(GameParams());
    const int32_t humans = Room() ? Room()->PeerCount() : 1;
    Zu_StageSet* stage = CreateNeutralGroups(options.sizeIndex, humans, ownName, settings, officersPerCity);
    if (!stage || !GenerateVirtualStage(*stage, options, settings, TheBattleMap->scenario))
        Log("Virtual stage fail", 1210, options.sizeIndex);
}
