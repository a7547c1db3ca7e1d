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
            const std::set<castlereach::Cell> shut = castlereach::Reached(*city, true);
            const std::vector<castlereach::Cell> entry = castlereach::EntryCells(*city);
            // The gate is what bars the way: opened, it lets the band reach the way in.
            EXPECT_TRUE(castlereach::Reached(*city, false).count(entry.front()))
                << "the way in cannot be reached even through the gate";
            for (const castlereach::Cell& c : entry)
                EXPECT_FALSE(shut.count(c)) << "entry cell " << c.first << "," << c.second << " reached";
            // Nor one step short of any cell behind the gate, from where a troop's last step cuts a corner.
            const std::set<castlereach::Cell> step = castlereach::InLastStep(shut);
            for (const castlereach::Cell& c : castlereach::BehindTheGates(*city, shut))
                EXPECT_FALSE(step.count(c))
                    << "cell " << c.first << "," << c.second << " behind the gate is a step from outside";
        }
    EXPECT_EQ(castles, 4);
}

} // namespace
