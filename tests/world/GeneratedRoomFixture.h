#pragma once

// What a room's start gives a generated-map battle in a test: the two players' slots and a ground
// picture for every ground the map may show.

#include "Program/BannerWindow.h"
#include "Program/GameController.h"
#include "engine/ResourceStore.h"
#include "events/EventManager.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/SlotFields.h"

#include <algorithm>
#include <cstdint>

namespace randommaptest {

// The room's two players on the controller; the station's own player sits in the first slot.
inline void SeatRoomPlayers(GameController& c, Zu_LocalSet& room, uint32_t own, uint32_t other) {
    const uint32_t kingdoms[2] = {own, other};
    for (int slot = 0; slot < 2; ++slot) {
        PlayerSlot& p = c.players[slot];
        slotfields::SetId(p, uint32_t(slot + 1));
        slotfields::SetName(p, slot == 0 ? "Own" : "Other");
        slotfields::SetAlliance(p, uint32_t(slot + 1));
        slotfields::SetChoice(p, kingdoms[slot]);
    }
    room.playerCount = 2;
    c.session = &room;
}

// What the room and the stage start left on the controller goes: the room, the event manager and
// the panel behind the battle windows.
inline void LeaveRoomBattle(GameController& c, Zu_LocalSet* room) {
    c.session = nullptr;
    delete room;
    delete c.eventManager;
    c.eventManager = nullptr;
    if (c.auxPanel) c.auxPanel->Close(1);
    delete c.auxPanel;
    c.auxPanel = nullptr;
}

// Every ground picture of one colour.
inline void FillGroundPictures(ResourceStore& store, uint16_t pixel) {
    store.groundCount = 5000;
    store.groundCells = new uint16_t*[size_t(store.groundCount)];
    for (int g = 0; g < store.groundCount; ++g) {
        store.groundCells[g] = new uint16_t[400];
        std::fill_n(store.groundCells[g], 400, pixel);
    }
}

} // namespace randommaptest
