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
// minimap taking the view to each of red's roaming generals, until all of red's field generals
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

// The first act won to its end, both its stages: the last one's victory says that the act is won;
// the act window then lists the two and marks the one last played, with no row after them, and its
// START plays that stage again, not a stage the game does not have: no error box, nothing written
// to the error list.
TEST(PlayerActProgression, TheActWonToItsEndOffersNoStageItDoesNotHave) {
    const player::Run run = Play("act_ended", 6000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Could not read file"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("cannot be opened"), std::string::npos) << run.output;

    // As the last stage is won, a speech says that the act is won and the next one open.
    const Census said = run.State("act_end_said");
    EXPECT_EQ(said.mode, 1);
    ASSERT_FALSE(said.windows.empty());
    EXPECT_EQ(said.windows.front(), "SpeechBox");
    constexpr Box kSpeechText{200, 270, 600, 350};
    constexpr Rgb kSpeechGlyph{255, 243, 206};
    EXPECT_GT(run.Dump("act_end_said").Count(kSpeechText, kSpeechGlyph), 1500) << "three lines of text";

    const Frame half = run.Dump("act_half"), ended = run.Dump("act_ended");
    ASSERT_TRUE(half.Valid());
    ASSERT_TRUE(ended.Valid());
    const Census act = run.State("act_ended");
    EXPECT_EQ(act.scene, 4);
    EXPECT_EQ(act.result, 1) << "the act's last stage was won";
    // Rows 28 pixels apart from y 104; the pennant stands left of the marked one.
    constexpr Box kFirst{44, 104, 176, 128}, kSecond{44, 132, 176, 156}, kThird{20, 160, 420, 184};
    EXPECT_GT(ended.Count(kSecond, kMarked), 100) << "the stage last played is marked";
    EXPECT_LT(ended.Count(kFirst, kMarked), 10);
    // Below the two rows the window stays as it was with one stage to go: no third row, no pennant.
    EXPECT_EQ(Changed(half, ended, kThird.x0, kThird.y0, kThird.x1, kThird.y1), 0);

    // START: the last stage's preparation again.
    const Frame last = run.Dump("last_preparation"), replay = run.Dump("replay_preparation");
    ASSERT_TRUE(last.Valid());
    ASSERT_TRUE(replay.Valid());
    EXPECT_EQ(run.State("replay_preparation").scene, 16);
    EXPECT_EQ(Changed(last, replay, 16, 8, 600, 36), 0) << "ACT I STAGE 12 both times";
}

// An act won to its end is played again from any of its stages: chosen anew from the act chooser it
// marks its first stage, which START replays; won again, the mark stays on the stage last played, and
// a click on the other row marks that one, whose START opens its preparation.
TEST(PlayerActProgression, TheActWonToItsEndIsPlayedAgainFromAnyOfItsStages) {
    const player::Run run = Play("act_replayed", 7000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    constexpr Box kFirst{44, 104, 176, 128}, kSecond{44, 132, 176, 156};
    struct Marked {
        const char* dump;
        Box row, other;
    };
    for (const Marked& m :
         {Marked{"act_won", kSecond, kFirst}, Marked{"act_again", kFirst, kSecond},
          Marked{"act_replayed", kFirst, kSecond}, Marked{"act_second_marked", kSecond, kFirst}}) {
        SCOPED_TRACE(m.dump);
        const Frame f = run.Dump(m.dump);
        ASSERT_TRUE(f.Valid());
        EXPECT_EQ(run.State(m.dump).scene, 4);
        EXPECT_GT(f.Count(m.row, kMarked), 100);
        EXPECT_LT(f.Count(m.other, kMarked), 10);
    }
    EXPECT_EQ(run.State("act_replayed").result, 1) << "the replayed stage was won";

    const Frame first = run.Dump("first_preparation"), replay = run.Dump("replay_preparation"),
                chosen = run.Dump("chosen_preparation");
    for (const Frame* f : {&first, &replay, &chosen})
        ASSERT_TRUE(f->Valid());
    EXPECT_EQ(run.State("chosen_preparation").scene, 16);
    EXPECT_EQ(Changed(first, replay, 16, 8, 600, 36), 0) << "ACT I STAGE 11 again";
    EXPECT_GT(Changed(first, chosen, 200, 8, 380, 36), 20) << "STAGE 12 chosen";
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

// The second act's two stages: each battle goes by its own name on the strip, and each preparation
// names the season its battle opens in. A campaign stage opens on the first day of its start year, so
// the two battles open on the same day and the two preparations name the same season.
TEST(PlayerActProgression, TheSecondActsStagesGoByTheirOwnNamesAndOpenInTheSeasonTheyName) {
    const player::Run run = Play("act_two_held", 5000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame firstPreparation = run.Dump("first_preparation"),
                secondPreparation = run.Dump("second_preparation");
    const Frame first = run.Dump("first_battle"), second = run.Dump("second_battle");
    for (const Frame* f : {&firstPreparation, &secondPreparation, &first, &second})
        ASSERT_TRUE(f->Valid());
    EXPECT_EQ(run.State("second_preparation").scene, 16);
    EXPECT_EQ(run.State("second_battle").mode, 1);
    EXPECT_GT(Changed(firstPreparation, secondPreparation, 200, 8, 380, 36), 20) << "STAGE 23, then STAGE 24";

    constexpr Box kSeason{636, 342, 786, 362};
    constexpr Rgb kWhite{255, 255, 255};
    EXPECT_GT(firstPreparation.Count(kSeason, kWhite), 20) << "the season is written";
    EXPECT_EQ(Changed(firstPreparation, secondPreparation, kSeason.x0, kSeason.y0, kSeason.x1, kSeason.y1), 0)
        << "SPRING 190 both";
    constexpr Box kDate{90, 552, 234, 570}, kName{90, 581, 234, 597};
    EXPECT_GT(first.Count(kDate, kWhite), 50) << "the date is written";
    EXPECT_EQ(Changed(first, second, kDate.x0, kDate.y0, kDate.x1, kDate.y1), 0) << "190年1月1日 both";
    EXPECT_GT(Changed(first, second, kName.x0, kName.y0, kName.x1, kName.y1), 100)
        << "Ferry Landing, then Ferry Held";
}

} // namespace
