// RESTART ACT in the act window asks first: NO keeps the act's won stages, YES begins the act again
// from its first stage.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace player;

constexpr Rgb kMarked{255, 0, 0};
// The rows of the act's first two stages, 28 pixels apart.
constexpr Box kFirstRow{44, 104, 176, 128}, kSecondRow{44, 132, 176, 156};

int Questions(const Census& c) {
    return int(std::count(c.windows.begin(), c.windows.end(), "YesNoWindow"));
}

TEST(PlayerActRestart, NoKeepsTheWonStagesAndYesBeginsTheActAgain) {
    const player::Run run = Play("act_restart", 5000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const struct {
        const char* dump;
        int questions;
        bool firstMarked; // else the second stage is the marked one
    } kSteps[] = {{"won", 0, false}, {"asked", 1, false}, {"kept", 0, false}, {"restarted", 0, true}};
    for (const auto& step : kSteps) {
        const Census state = run.State(step.dump);
        EXPECT_EQ(state.scene, 4) << step.dump << ": the act window";
        EXPECT_EQ(Questions(state), step.questions) << step.dump;
        if (step.questions) continue; // the question covers the rows
        const Frame f = run.Dump(step.dump);
        ASSERT_TRUE(f.Valid()) << step.dump;
        EXPECT_GT(f.Count(step.firstMarked ? kFirstRow : kSecondRow, kMarked), 100) << step.dump;
        EXPECT_LT(f.Count(step.firstMarked ? kSecondRow : kFirstRow, kMarked), 10) << step.dump;
    }
    EXPECT_EQ(run.State("preparation").scene, 16) << "START after the restart opens the preparation";
}

} // namespace
