#pragma once

// Every castle gate of the battle, watched as it is played: whose castle it serves, its strength at
// the start of the watch, and whether its pieces lost strength while it stood shut.

#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <cstdint>
#include <vector>

struct WatchedGate {
    CastleGate* gate;
    City* home;
    int32_t owner;
    int32_t strength;
    bool struckShut;

    // A blow on a shut gate shows as strength lost since the watch began.
    void Note() {
        if (gate->openState == 0 && gate->strengthTotal < strength) struckShut = true;
    }
};

// Each gate of every kingdom, with the castle its pieces belong to and that castle's owner now.
inline std::vector<WatchedGate> WatchEveryGate() {
    std::vector<WatchedGate> watched;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (CastleGate* g : ListValues<CastleGate>(k->gates))
            if (City* home = TheBattleMap->CityById(g->pieces[0]->homeCity))
                watched.push_back({g, home, home->ownerSide, 0, false});
    return watched;
}
