// The demo battle's speed keys pressed as a player presses them, through the main window's
// procedure: "+" shortens a game day counted in the game's frames, "-" lengthens it, on the stage
// list's battle and on a campaign battle, whose days are four times as long at each speed. The
// day's length at each speed is the demo's parameter table's.
#include "DemoBattlePlay.h"
#include "DemoHelpTexts.h"

#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"

namespace {

using DemoSpeedKeysTest = DemoBattlePlay;

class DemoSpeedKeys : public DemoBattlePlay {
protected:
    // The month-long battle: the list's first one may be won within the days these runs take.
    int StageNumber() const override { return 2; }
    void Key(platform::WPARAM key) { MainWndProc(nullptr, platform::WM_KEYDOWN, key, 0); }
    // Days counted by the stage, which each turn of the date passes through.
    static int Days() { return CurrentStageSet()->daysElapsed; }
    // Frames until the date turns; started right after a turn, the frames of one game day.
    int FramesToTheNextDay() {
        const int first = Days();
        int n = 0;
        while (Days() == first && n < 5000 && TheGameController->mode == 1) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(DemoSpeedKeys, PlusMakesTheDaysShorterAndMinusLonger) {
    // The game's window has the keyboard.
    MainWndProc(nullptr, platform::WM_ACTIVATEAPP, 1, 0);
    FramesToTheNextDay();
    // The stage list's battle, then a campaign's; each speed is timed over one day.
    for (const int kind : {1, 0}) {
        SCOPED_TRACE(kind);
        TheGameController->gameKind = kind;
        TheScreenSettings->gameSpeed = 5;
        const int usual = FramesToTheNextDay();
        for (int i = 0; i < 4; ++i)
            Key(platform::VK_ADD);
        EXPECT_EQ(TheScreenSettings->gameSpeed, 9);
        const int faster = FramesToTheNextDay();
        for (int i = 0; i < 8; ++i)
            Key(platform::VK_SUBTRACT);
        EXPECT_EQ(TheScreenSettings->gameSpeed, 1);
        const int slower = FramesToTheNextDay();
        EXPECT_LT(faster, usual);
        EXPECT_GT(slower, usual);
        // A frame is drawn in four quarters and one of them makes a calendar step: a day is the
        // table's steps at that speed and one more, outside the campaign a quarter of the steps.
        // A day may start a step or two late after the switch of battle kind.
        const int quarter = kind == 0 ? 1 : 4;
        EXPECT_NEAR(usual, 4 * (demohelp::kDayFrames[5] / quarter + 1), 12);
        EXPECT_NEAR(faster, 4 * (demohelp::kDayFrames[9] / quarter + 1), 12);
    }
}

// A campaign battle at every speed a player reaches with "-" and "+": each "+" makes the day
// shorter, and the fast end gives a pace a player sits through: a day within 10 seconds of frames
// at speed 8, within 6 at the top (it took 13 there).
TEST_F(DemoSpeedKeys, ACampaignDayPassesAtAPaceAPlayerSitsThrough) {
    MainWndProc(nullptr, platform::WM_ACTIVATEAPP, 1, 0);
    TheGameController->gameKind = 0;
    for (int i = 0; i < 10; ++i)
        Key(platform::VK_SUBTRACT);
    ASSERT_EQ(TheScreenSettings->gameSpeed, 0);
    const double frameMs = FramePeriodMs > 0 ? FramePeriodMs : DefaultFramePeriodMs;
    int before = 1 << 30;
    for (int speed = 0; speed <= 9; ++speed) {
        SCOPED_TRACE(speed);
        EXPECT_EQ(TheScreenSettings->gameSpeed, speed);
        FramesToTheNextDay();
        const int frames = FramesToTheNextDay();
        EXPECT_LT(frames, before);
        if (speed == 8) EXPECT_LE(frames * frameMs, 10000.0);
        if (speed == 9) EXPECT_LE(frames * frameMs, 6000.0);
        before = frames;
        Key(platform::VK_ADD);
    }
}

} // namespace
