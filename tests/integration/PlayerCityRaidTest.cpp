// A person starts the stage where red strikes first and only waits: red's captain storms Blue Keep,
// and the main panel's status line, empty at the start, now carries the keep's name and the words
// that it is under attack.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

// The status line's box on the main panel below the map.
constexpr int kLineX0 = 258, kLineY0 = 562, kLineX1 = 458, kLineY1 = 580;

// Pixels of the box bright enough to be text.
int TextPixels(const Frame& f) {
    int n = 0;
    for (int y = kLineY0; y < kLineY1; ++y)
        for (int x = kLineX0; x < kLineX1; ++x) {
            const Rgb c = f.At(x, y);
            n += c.r > 160 && c.g > 160 && c.b > 160;
        }
    return n;
}

TEST(PlayerCityRaid, AnAttackOnThePlayersKeepIsWrittenOnTheStatusLine) {
    const player::Run run = Play("raid_status", 1500, 120);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Census start = run.State("start");
    ASSERT_EQ(start.mode, 1) << "the battle is on";
    const Census stormed = run.State("stormed");
    ASSERT_EQ(stormed.mode, 1) << "the battle is still on";
    // Red's units follow blue's three: its two generals and the keep's tower.
    const auto raider = stormed.Troop(103);
    ASSERT_FALSE(raider.empty());
    EXPECT_EQ(raider.at("owner"), "2") << "blue's captain";
    EXPECT_NE(start.Troop(103).at("cell"), raider.at("cell")) << "he left his post for the keep";

    const Frame before = run.Dump("start");
    const Frame after = run.Dump("stormed");
    ASSERT_TRUE(before.Valid() && after.Valid());
    EXPECT_LT(TextPixels(before), 5) << "nothing on the line at the start";
    EXPECT_GT(TextPixels(after), 150) << "the keep's name and the warning";
    EXPECT_GT(Changed(before, after, kLineX0, kLineY0, kLineX1, kLineY1), 200);
}

} // namespace
