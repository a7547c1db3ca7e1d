#pragma once

// The player's mouse in the front end, through the controller's own handlers, and the walk by it
// from the main menu to the campaign's preparation that several suites start from.

#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "platform/Messages.h"
#include "windows/city/PlayerCamp.h"
#include "windows/city/Win80Window.h"

#include <gtest/gtest.h>

namespace testsupport {

// n frames as the frame timer and the frame message give them.
inline void PlayFrames(GameController* c, int n) {
    for (int i = 0; i < n; ++i) {
        GameTimerProc(0, 0, 0, 0, 0);
        c->Frame(platform::WM_USER);
    }
}

// A left click at (x, y), then frames enough for the double-click timer to run out: each click is
// a single one.
inline void ClickAndWait(GameController* c, int x, int y) {
    c->mouseX = x;
    c->mouseY = y;
    c->OnMouse(platform::WM_MOUSEMOVE);
    c->OnMouse(platform::WM_LBUTTONDOWN);
    c->OnMouse(platform::WM_LBUTTONUP);
    PlayFrames(c, 12);
}

// Main menu, single play, the campaign, the second act, its first stage: the camp's preparation.
inline void WalkToTheCampaignPreparation(GameController* c) {
    PlayFrames(c, 2);
    ClickAndWait(c, 400, 360); // SINGLE PLAY
    ClickAndWait(c, 400, 222); // CAMPAIGN
    ClickAndWait(c, 400, 400); // ACT II
    ClickAndWait(c, 520, 520); // START
    ASSERT_EQ(c->scene, 4);
    ClickAndWait(c, 690, 520); // START the marked stage
    ASSERT_EQ(c->scene, 16);
    ASSERT_NE(PreparationWindow(), nullptr);
    ASSERT_NE(PlayerCamp(), nullptr);
}

} // namespace testsupport
