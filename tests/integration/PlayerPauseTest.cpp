// A person pauses the battle with P: the map darkens under a banner that says the game is paused
// and how to go on, the clock stands; P again takes both away and the battle goes on.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

// The banner in the middle of the map view, and the view above the panels.
constexpr int kBannerLeft = 220, kBannerTop = 230, kBannerRight = 580, kBannerBottom = 330;
constexpr int kViewRight = 800, kViewBottom = 330;

TEST(PlayerPause, PShowsThePausedBannerOverADarkenedMapAndPAgainTakesItAway) {
    const player::Run run = Play("pause", 2000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame running = run.Dump("running"), paused = run.Dump("paused"), resumed = run.Dump("resumed");
    ASSERT_TRUE(running.Valid());
    ASSERT_TRUE(paused.Valid());
    ASSERT_TRUE(resumed.Valid());

    EXPECT_EQ(run.State("running").running, 1);
    EXPECT_EQ(run.State("paused").running, 0);
    EXPECT_EQ(run.State("resumed").running, 1);

    // The banner's letters, and nearly all of the map view under the veil.
    const auto letters = [](const Frame& f) {
        return f.Count(kBannerLeft, kBannerTop, kBannerRight, kBannerBottom, kCaption);
    };
    EXPECT_GT(letters(paused), 400) << "PAUSED, PRESS P TO GO ON";
    EXPECT_LT(letters(running), 50);
    EXPECT_LT(letters(resumed), 50) << "the banner stays after P";
    EXPECT_GT(Changed(running, paused, 0, 30, kViewRight, kBannerTop),
              kViewRight * (kBannerTop - 30) * 9 / 10)
        << "the map is not darkened";
    EXPECT_LT(Changed(running, resumed, 0, 30, kViewRight, kViewBottom), kViewRight * (kViewBottom - 30) / 2);
}

} // namespace
