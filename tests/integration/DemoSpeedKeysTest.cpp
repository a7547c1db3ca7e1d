// The demo battle's speed keys pressed as a player presses them, through the main window's
// procedure: "+" shortens a game day counted in the game's frames, "-" lengthens it, on the stage
// list's battle and on a campaign battle, whose days are four times as long at each speed.
#include "DemoBattlePlay.h"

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
        // A frame is drawn in four quarters and one of them makes a calendar step: a campaign day
        // is speed 5's 200 steps, speed 9's 100, a quarter of those outside the campaign.
        const int steps = kind == 0 ? 200 : 50;
        EXPECT_NEAR(usual, 4 * steps, steps / 5);
        EXPECT_NEAR(faster, 2 * steps, steps / 5);
    }
}

} // namespace
