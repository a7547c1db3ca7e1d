// The frontier as the seeded autoplay plays it, in this process: a city's attackers strike down a
// soldier of a band waiting inside, and the stage ends before the world step has let him go.
#include "DemoAutoplayStage.h"
#include "DemoExtraStages.h"

#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "troops/Troop.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class DemoEscortFallTest : public ::testing::Test, protected DemoAutoplayStage {
protected:
    void TearDown() override { EndStage(); }

    // Every soldier in the band of a unit inside a city.
    static std::set<const Troop*> Bands() {
        std::set<const Troop*> out;
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
            for (City* c : ListValues<City>(k->cities))
                for (Troop* unit : ListValues<Troop>(c->units))
                    if (unit->followers)
                        for (Troop* f : ListValues<Troop>(*unit->followers))
                            out.insert(f);
        return out;
    }
};

// On seed 5 the den's attackers strike down a soldier of a band inside it. He lies in his
// kingdom's list for the world step to delete and no band keeps him; the stage ends then, and its
// end deletes him once.
TEST_F(DemoEscortFallTest, ASoldierStruckDownInABandInsideIsHeldOnceWhenTheStageEnds) {
    std::string error;
    ASSERT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
    StartStage("stage06.stg", 5);
    if (HasFatalFailure()) return;
    Troop* fallen = nullptr;
    Kingdom* side = nullptr;
    for (int frame = 0; frame < 8000 && !fallen && TheGameController->mode == 1; ++frame) {
        const std::set<const Troop*> bands = Bands();
        Frame();
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
            for (Troop* t : ListValues<Troop>(k->fieldUnits))
                if (t->state == 13 && t->inCity && bands.count(t)) {
                    fallen = t;
                    side = k;
                }
    }
    ASSERT_NE(fallen, nullptr) << "no soldier of a band inside fell";
    EXPECT_EQ(Bands().count(fallen), 0u) << "his band still holds him";
    int held = 0;
    for (Troop* t : ListValues<Troop>(side->fieldUnits))
        held += t == fallen;
    EXPECT_EQ(held, 1);
}

} // namespace
