// The demo's castles as the stage list's battle starts them: with its gate shut, no cell a troop
// goes into a castle from can be reached on foot from outside, so an enemy band takes an emptied
// castle only through its gate. Two of those cells used to lie beyond the forecourt's side wall,
// where a band standing outside the shut gate walked in.
#include "CastleReach.h"
#include "DemoAutoplayStage.h"

#include "Program/StageSet.h"
#include "records/Kingdom.h"

#include <gtest/gtest.h>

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

} // namespace
