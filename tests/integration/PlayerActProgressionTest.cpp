// A won campaign stage leads on: the act window comes back with the act's next stage marked, and its
// START opens that stage's preparation, which names it.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    EXPECT_LT(window.Count(44, 104, 176, 128, kMarked), 10);
    EXPECT_GT(window.Count(44, 132, 176, 156, kMarked), 100);

    // The second preparation names another stage than the first did.
    const Frame first = run.Dump("first_preparation");
    const Frame second = run.Dump("second_preparation");
    ASSERT_TRUE(first.Valid());
    ASSERT_TRUE(second.Valid());
    EXPECT_EQ(run.State("second_preparation").scene, 16);
    EXPECT_GT(Changed(first, second, 200, 8, 380, 36), 20) << "STAGE 11, then STAGE 12";
    EXPECT_EQ(Changed(first, second, 16, 8, 196, 36), 0) << "both of ACT I";
}

// The second act's first stage won by play alone: Zhao Feng picked and sent by right clicks, the
// minimap taking the view to each of blue's roaming generals, until all of blue's field generals
// have fallen; the act window then marks the act's next stage and its START opens that preparation.
TEST(PlayerActProgression, TheSecondActsFirstStageIsWonByPlayAndLeadsOn) {
    const player::Run run = Play("act_two_won", 7000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;

    const Census picked = run.State("picked");
    EXPECT_EQ(picked.mode, 1);
    EXPECT_EQ(picked.selected, std::vector<int>{100}) << "Zhao Feng, picked by a click";

    const Census won = run.State("won");
    EXPECT_EQ(won.result, 1) << "won, not lost nor still running";
    for (int general = 103; general <= 107; ++general) {
        SCOPED_TRACE(general);
        const auto line = won.Troop(general);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.at("hp"), "0") << "each of blue's field generals fell";
    }

    const Census act = run.State("act");
    EXPECT_EQ(act.mode, 0);
    EXPECT_EQ(act.scene, 4);
    EXPECT_EQ(act.result, 1);
    const Frame before = run.Dump("act_before");
    const Frame window = run.Dump("act");
    ASSERT_TRUE(before.Valid());
    ASSERT_TRUE(window.Valid());
    EXPECT_GT(before.Count(44, 104, 176, 128, kMarked), 100) << "the first stage marked before";
    EXPECT_LT(window.Count(44, 104, 176, 128, kMarked), 10);
    EXPECT_GT(window.Count(44, 132, 176, 156, kMarked), 100) << "the next stage marked after";

    const Frame first = run.Dump("first_preparation");
    const Frame next = run.Dump("next_preparation");
    ASSERT_TRUE(first.Valid());
    ASSERT_TRUE(next.Valid());
    EXPECT_EQ(run.State("next_preparation").scene, 16);
    EXPECT_GT(Changed(first, next, 200, 8, 380, 36), 20) << "STAGE 23, then STAGE 24";
    EXPECT_EQ(Changed(first, next, 16, 8, 196, 36), 0) << "both of ACT II";
}

// The act window's three option buttons, EASY, NORMAL and HARD: the one shown pressed, -1 for none
// or more than one.
int PressedOption(const Frame& f) {
    constexpr Rgb kPressed{82, 44, 24};
    int pressed = -1;
    for (int n = 0; n < 3; ++n)
        if (f.Count(460, 140 + 60 * n, 760, 180 + 60 * n, kPressed) > 2000) {
            if (pressed >= 0) return -1;
            pressed = n;
        }
    return pressed;
}

// EASY chosen in the act window stays chosen: the window shows it again after the won first stage.
// The second stage's battle goes by its own name on the strip below the map, as the act window and
// the preparation call it, not by the first stage's.
TEST(PlayerActProgression, TheChosenOptionStaysAndEachStageGoesByItsOwnNameInTheBattle) {
    const player::Run run = Play("act_option", 5000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame fresh = run.Dump("act_fresh"), easy = run.Dump("act_easy"), won = run.Dump("act_won");
    const Frame first = run.Dump("first_battle"), second = run.Dump("second_battle");
    for (const Frame* f : {&fresh, &easy, &won, &first, &second})
        ASSERT_TRUE(f->Valid());
    EXPECT_EQ(run.State("act_won").result, 1) << "the first stage was won";
    EXPECT_EQ(run.State("second_battle").mode, 1);

    EXPECT_EQ(PressedOption(fresh), 1) << "NORMAL before any choice";
    EXPECT_EQ(PressedOption(easy), 0);
    EXPECT_EQ(PressedOption(won), 0) << "EASY still, after the won stage";

    // The stage's name on the strip, under the date.
    constexpr Box kName{90, 581, 234, 597};
    EXPECT_GT(Changed(first, second, kName.x0, kName.y0, kName.x1, kName.y1), 100)
        << "River Forts, then Ferry Road";
}

} // namespace
