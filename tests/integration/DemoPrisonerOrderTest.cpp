// The raid battle ("stage04.stg") played by the computer on every side, in this process, with Blue
// Keep's captain Wen Li waiting in Blue Mill (the demo writer's raid on the Mill): when a castle with
// a prison (the Mill's post) changes hands, the generals the taker holds there wait on its standing
// order, halted in their cells. On seed 1 the Mill's garrison is worn down and Wen Li, beaten to no
// strength, stays inside while a red general waits beside its shut gate; at frame 13137 the gate
// opens for blue's soldiers coming up to it, and at frame 13257 red takes the Mill, the gate still
// open, with Wen Li inside: he is the general held in the post.
#include "DemoAutoplayStage.h"
#include "DemoRaid.h"
#include "DemoStage.h"

#include "Program/StageSet.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kFrameBudget = 40000;
constexpr uint32_t kSeed = 1;
constexpr int32_t kPrisonerWord = 70; // the 32-bit word a prisoner of a captured castle carries
constexpr int32_t kPrisonKind = 5;

class DemoPrisonerOrderTest : public ::testing::Test, protected DemoAutoplayStage {
protected:
    void TearDown() override { EndStage(); }

    // The prisoners held in the cities' prisons.
    static std::vector<Troop*> Prisoners() {
        std::vector<Troop*> out;
        for (int id = 1; id <= BattleMap::kCities; ++id)
            if (City* c = TheBattleMap->CityById(id))
                if (SubCastle* prison = c->FindSubCastleOfKind(kPrisonKind))
                    for (Troop* t : ListValues<Troop>(prison->units))
                        if (t->spareWord == kPrisonerWord) out.push_back(t);
        return out;
    }
};

TEST_F(DemoPrisonerOrderTest, GeneralsTakenWithACastleWaitOnTheTakersStandingOrder) {
    std::string error;
    ASSERT_TRUE(WriteDemoStageAs(folder.path().string(), "stage04", demoraid::kStageNumber, nullptr, error,
                                 demoraid::ReworkForRaidOnTheMill))
        << error;
    StartStage("stage04.stg", kSeed);
    if (HasFatalFailure()) return;
    std::vector<Troop*> held;
    for (int frame = 0; frame < kFrameBudget && CurrentStageSet() && held.empty(); ++frame) {
        Frame();
        if (CurrentStageSet()) held = Prisoners();
    }
    ASSERT_FALSE(held.empty()) << "no castle with a prison was taken";
    // Every side is the computer's in this battle: its standing order is 14.
    for (const Troop* t : held) {
        EXPECT_EQ(t->order->orderState, 14);
        EXPECT_EQ(t->state, 10) << "a prisoner stands halted";
        EXPECT_EQ(t->garrison, 2);
    }
}

} // namespace
