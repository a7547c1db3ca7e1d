// The demo's castles as the stage list's battle starts them: with its gate shut, no cell a troop
// goes into a castle from can be reached on foot from outside, so an enemy band takes an emptied
// castle only through its gate. Two of those cells used to lie beyond the forecourt's side wall,
// where a band standing outside the shut gate walked in.
#include "CastleReach.h"
#include "DemoAutoplayStage.h"
#include "GateWatch.h"

#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "tools/make_demo/DemoExtraStages.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DemoCastleEntry : public ::testing::Test, protected DemoAutoplayStage {
protected:
    void TearDown() override { EndStage(); }
};

TEST_F(DemoCastleEntry, NoEntryCellIsReachedFromOutsideWhileTheGateIsShut) {
    StartStage("stage01.stg", 7);
    if (HasFatalFailure()) return;
    int castles = 0;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (City* city : ListValues<City>(k->cities)) {
            if (city->Kind() != 0) continue;
            ++castles;
            SCOPED_TRACE(city->id);
            ASSERT_EQ(city->gates.GetCount(), 1);
            castlereach::ExpectShutGatesHold(*city);
        }
    EXPECT_EQ(castles, 4);
}

// The demo's battle under the stage list's number 0, the computer on both sides: an army marching on
// an enemy castle finds its gate shut, strikes its pieces until the gate breaks and takes the castle
// through it. The bands used to stand before the shut gate, waiting for its pieces to step aside,
// and no castle fell. With seed 4 blue's bands wear Red Ferry's shut gate down from 1200 until a
// piece breaks, and take the ferry through it.
TEST_F(DemoCastleEntry, TheComputerBreaksAShutGateAndTakesTheCastleThroughIt) {
    std::string error;
    ASSERT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
    StartStage("stage00.stg", 4);
    if (HasFatalFailure()) return;
    std::vector<WatchedGate> watched = WatchEveryGate();
    ASSERT_FALSE(watched.empty());
    for (int frame = 0; frame < 50 && watched[0].gate->openState == 3; ++frame)
        Frame();
    for (WatchedGate& w : watched)
        w.strength = w.gate->strengthTotal;
    const WatchedGate* taken = nullptr;
    int frame = 0;
    for (; frame < 8000 && !taken; ++frame) {
        Frame();
        if (!TheGameController || TheGameController->mode != 1) break;
        for (WatchedGate& w : watched) {
            w.Note();
            if (w.home->ownerSide != w.owner) taken = &w;
        }
    }
    ASSERT_NE(taken, nullptr) << "no castle fell in " << frame << " frames";
    EXPECT_TRUE(taken->struckShut) << "its gate lost no strength while shut";
    EXPECT_GE(taken->gate->openState, 2) << "it fell with its gate unbroken";
}

// The player's storm in the stage list's battle: Zhao Feng, the rest of blue left idle, is sent at
// Red Ferry as a right click on its keep sends him. He climbs into its yard, empties it, and finds
// the gate shut between him and the way in: he strikes its pieces from inside until it breaks, and
// the ferry is blue's. He used to stand by the shut gate until its own folk opened it, or the
// battle ran out of time.
TEST_F(DemoCastleEntry, AStormThatClimbedTheWallBreaksTheShutGateFromInside) {
    StartStage("stage01.stg", 1);
    if (HasFatalFailure()) return;
    City* ferry = nullptr;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (City* c : ListValues<City>(k->cities))
            if (std::string(c->Text(CityLayout::kName, 20)) == "Red Ferry") ferry = c;
    Troop* general = nullptr;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            if (t->officer && t->officer->Name() == "Zhao Feng") general = t;
    ASSERT_NE(ferry, nullptr);
    ASSERT_NE(general, nullptr);
    CastleGate* gate = nullptr;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (CastleGate* g : ListValues<CastleGate>(k->gates))
            if (g->pieces[0]->homeCity == ferry->id) gate = g;
    ASSERT_NE(gate, nullptr);
    const int32_t blue = general->owner;
    TheBattleMap->sideActive[blue] = 0;
    for (int frame = 0; frame < 50 && gate->openState == 3; ++frame)
        Frame();
    ASSERT_EQ(gate->openState, 0);
    const int32_t full = gate->strengthTotal;
    NetCmd09(general, ferry, 0);
    bool struckShut = false;
    int frame = 0;
    for (; frame < 12000 && ferry->ownerSide != blue; ++frame) {
        Frame();
        if (!TheGameController || TheGameController->mode != 1) break;
        if (gate->openState == 0 && gate->strengthTotal < full) struckShut = true;
    }
    ASSERT_TRUE(TheGameController);
    EXPECT_TRUE(struckShut) << "the shut gate lost no strength";
    EXPECT_EQ(ferry->ownerSide, blue) << "Red Ferry still red's after " << frame << " frames";
    EXPECT_GE(gate->openState, 2) << "taken with its gate unbroken";
    EXPECT_FALSE(general->IsGone());
}

} // namespace
