// A person who leaves the month-long demo battle to itself wins it: once the month is held, red's
// bands hold both of blue's castles and the battle ends on the record screen, which marks the best
// score, and its OK leads back to the main menu.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

// The record screen's star column: one row of 48 pixels per kingdom, the player's red first.
constexpr int kStarLeft = 46, kStarRight = 66, kFirstRowTop = 120, kRowHeight = 48;

// The yellow star beside a kingdom's colour.
int StarPixels(const Frame& f, int row) {
    int n = 0;
    const int top = kFirstRowTop + row * kRowHeight;
    for (int y = top; y < top + 24; ++y)
        for (int x = kStarLeft; x < kStarRight; ++x) {
            const Rgb p = f.At(x, y);
            if (p.r > 200 && p.g > 200 && p.b < 100) ++n;
        }
    return n;
}

constexpr int kWon = 1, kLost = 2;

// The record screen that ends the battle (dump "record") with the battle's result, and the main menu
// its OK leads to (dump "main"), drawn whole, from where the program goes on.
void ExpectRecordThenMenu(const player::Run& run, int result) {
    const Census record = run.State("record");
    EXPECT_EQ(record.mode, 0);
    EXPECT_EQ(record.scene, 5);
    EXPECT_EQ(record.result, result);
    const Frame table = run.Dump("record");
    ASSERT_TRUE(table.Valid());
    EXPECT_GT(table.Count(0, 0, 800, 60, kGoldFrame) + table.Count(330, 540, 470, 580, kCaption), 50)
        << "BATTLE RECORD and its OK";

    const Census main = run.State("main");
    EXPECT_EQ(main.mode, 0);
    EXPECT_EQ(main.scene, 0);
    EXPECT_GT(run.Dump("main").Count(300, 345, 500, 575, kCaption), 100) << "the menu's buttons";
}

TEST(PlayerWinLose, TheBattleLeftToItselfEndsOnTheRecordScreenWithTheBestScoreMarkedAndOkLeadsToTheMenu) {
    const player::Run run = Play("win_lose", 6000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.State("battle").mode, 1);

    // The record screen: the battle is over and won, and the star of the best score stands by one
    // kingdom alone, red, whose four held cities outscore blue's two destroyed troops of red's
    // (448 to 4); OK leads to the main menu.
    EXPECT_EQ(run.State("battle").result, -1) << "no battle has ended yet";
    ExpectRecordThenMenu(run, kWon);
    const Frame table = run.Dump("record");
    EXPECT_GT(StarPixels(table, 0), 20) << "red, the player, won with the best score";
    EXPECT_LT(StarPixels(table, 1), 5) << "blue has not";
    EXPECT_LT(StarPixels(table, 2), 5) << "green has not";
}

// The battle that only the taking of blue's cities wins, left to itself at the fastest speed: the
// season runs out, a speech says that the time is up and the battle lost, then the battle ends lost
// on the record screen, and its OK leads back to the menu.
TEST(PlayerWinLose, TheSeasonRunningOutLosesTheCaptureBattleAndOkLeadsToTheMenu) {
    const player::Run run = Play("season_lost", 9000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Census battle = run.State("battle");
    EXPECT_EQ(battle.mode, 1);
    EXPECT_EQ(battle.result, -1);
    ASSERT_FALSE(battle.City(4).empty());
    EXPECT_EQ(battle.City(4).at("owner"), "2") << "blue holds its ferry";

    // Before the end: the speech over the battle, its page of text shown whole.
    const Census timeUp = run.State("time_up");
    EXPECT_EQ(timeUp.mode, 1);
    EXPECT_EQ(timeUp.result, -1) << "the battle has not ended under the speech";
    ASSERT_FALSE(timeUp.windows.empty());
    EXPECT_EQ(timeUp.windows.front(), "SpeechBox");
    constexpr Box kSpeechText{200, 270, 600, 350};
    constexpr Rgb kSpeechFill{24, 20, 16}, kSpeechGlyph{255, 243, 206};
    const Frame said = run.Dump("time_up");
    ASSERT_TRUE(said.Valid());
    EXPECT_GT(said.Count(kSpeechText, kSpeechFill), 20000);
    EXPECT_GT(said.Count(kSpeechText, kSpeechGlyph), 1500) << "three lines of text";
    ExpectRecordThenMenu(run, kLost);
}

} // namespace
