// A won campaign stage leads on: the act window comes back with the act's next stage marked, and its
// START opens that stage's preparation, which names it.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

constexpr Rgb kMarked{255, 0, 0};

TEST(PlayerActProgression, TheWonFirstStageOfTheActLeadsToItsSecondStage) {
    const player::Run run = Play("act_progression", 4000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Census act = run.State("act");
    EXPECT_EQ(act.mode, 0);
    EXPECT_EQ(act.scene, 4) << "the act window, not the main menu";
    EXPECT_EQ(act.result, 1) << "the stage was won";
    // Rows of the act's stages, 28 pixels apart: the won first one is no longer marked, the second is.
    const Frame window = run.Dump("act");
    ASSERT_TRUE(window.Valid());
    EXPECT_LT(window.Count(270, 104, 420, 128, kMarked), 10);
    EXPECT_GT(window.Count(270, 132, 420, 156, kMarked), 100);

    // The second preparation names another stage than the first did.
    const Frame first = run.Dump("first_preparation");
    const Frame second = run.Dump("second_preparation");
    ASSERT_TRUE(first.Valid());
    ASSERT_TRUE(second.Valid());
    EXPECT_EQ(run.State("second_preparation").scene, 16);
    EXPECT_GT(Changed(first, second, 200, 8, 380, 36), 20) << "STAGE 11, then STAGE 12";
    EXPECT_EQ(Changed(first, second, 16, 8, 196, 36), 0) << "both of ACT I";
}

} // namespace
