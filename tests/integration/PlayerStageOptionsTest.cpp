// A person picks the difficulty on the stage list with the mouse: the toggle pressed last is the
// only one lit, and it stays lit when another stage redraws the list.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace player;

constexpr Rgb kPressedFace{82, 44, 24};

// HARD, NORMAL and EASY as the list draws them: whether each shows the pressed face.
std::vector<bool> LitToggles(const Frame& f) {
    std::vector<bool> lit;
    for (int left : {10, 145, 280})
        lit.push_back(f.Count(left, 390, left + 120, 426, kPressedFace) > 2000);
    return lit;
}

TEST(PlayerStageOptions, TheLastPressedDifficultyIsTheOnlyOneLit) {
    const player::Run run = Play("stage_options", 1500, 200);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const struct {
        const char* dump;
        std::vector<bool> lit;
    } shown[] = {{"opened", {false, true, false}}, // the level last started with, NORMAL at first
                 {"easy", {false, false, true}},
                 {"hard", {true, false, false}},
                 {"stage2", {true, false, false}}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.dump);
        const Frame f = run.Dump(s.dump);
        ASSERT_TRUE(f.Valid());
        EXPECT_EQ(run.State(s.dump).scene, 3);
        EXPECT_EQ(LitToggles(f), s.lit);
    }
    // BACK: the single play menu, with nothing of the list's toggles left on it.
    const Frame back = run.Dump("back");
    EXPECT_NE(run.State("back").scene, 3);
    EXPECT_EQ(back.Count(10, 390, 400, 426, kPressedFace), 0);
}

} // namespace
