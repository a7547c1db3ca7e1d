// A person opens a keep's panel and sends one of its generals out of the yard while it stays open:
// the panel's list of the keep's troops lets him go as he leaves, without being opened again, and
// the status bar counts one troop less. Sent home again, he is listed and counted again. He led the
// keep: as he walks out SELF, BUILD and RECRUIT grey on the open panel, stay grey once he is back
// (he leads it no more), and BUILD then opens nothing.
#include "KeepPanelLooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

// The first two rows of the city's troop list and the strength bar's colour in them.
constexpr Box kFirstRow{64, 368, 254, 398}, kSecondRow{64, 400, 254, 430};
constexpr Rgb kStrength{0, 255, 0};
// The status bar's count of the city's troops.
constexpr Box kTroopCount{205, 14, 261, 32};
// Blue Keep, and Wen Li's troop (numbered after the 32 pieces of the stage's four gates).
constexpr int kKeep = 1, kWenLi = 161;

bool Inside(const Census& c, int troop) {
    for (const std::string& l : c.lines)
        if (l.rfind("inside ", 0) == 0 &&
            l.find(" troop " + std::to_string(troop) + " ") != std::string::npos)
            return true;
    return false;
}

TEST(PlayerCityPanelList, AGeneralWhoWalksOutLeavesTheOpenPanelsList) {
    const player::Run run = Play("city_walk_out", 1300, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame open = run.Dump("open"), out = run.Dump("out");
    ASSERT_TRUE(open.Valid());
    ASSERT_TRUE(out.Valid());

    // Both generals listed while they are inside; the keep has its led general.
    EXPECT_EQ(run.State("open").City(kKeep)["units"], "2");
    EXPECT_TRUE(Lit(open, kBuild) && Lit(open, kRecruit) && Lit(open, kSelf));
    EXPECT_TRUE(Inside(run.State("open"), kWenLi));
    EXPECT_GT(open.Count(kFirstRow, kStrength), 100);
    EXPECT_GT(open.Count(kSecondRow, kStrength), 100);

    // He stands on the field; the panel, still open, lists the one left inside and no second row.
    const Census after = run.State("out");
    EXPECT_EQ(after.City(kKeep)["units"], "1");
    EXPECT_FALSE(Inside(after, kWenLi)) << "Wen Li did not walk out";
    EXPECT_EQ(after.windows.front(), "Win05Window") << "the panel closed";
    EXPECT_GT(out.Count(kFirstRow, kStrength), 100);
    EXPECT_EQ(out.Count(kSecondRow, kStrength), 0) << "the panel still lists the general who walked out";
    EXPECT_GT(Changed(open, out, kTroopCount.x0, kTroopCount.y0, kTroopCount.x1, kTroopCount.y1), 10)
        << "the status bar still counts him";
    EXPECT_EQ(after.City(kKeep)["led"], "0");
    EXPECT_TRUE(Grey(out, kBuild) && Grey(out, kRecruit) && Grey(out, kSelf)) << "lit for a led general gone";

    const Frame back = run.Dump("back");
    ASSERT_TRUE(back.Valid());
    const Census home = run.State("back");
    EXPECT_EQ(home.City(kKeep)["units"], "2");
    EXPECT_TRUE(Inside(home, kWenLi)) << "Wen Li did not go home";
    EXPECT_GT(back.Count(kSecondRow, kStrength), 100) << "the panel does not list him again";
    EXPECT_LT(Changed(open, back, kTroopCount.x0, kTroopCount.y0, kTroopCount.x1, kTroopCount.y1), 5)
        << "the status bar does not count him again";
    EXPECT_EQ(home.City(kKeep)["led"], "0");
    EXPECT_TRUE(Grey(back, kBuild) && Grey(back, kRecruit) && Grey(back, kSelf));

    // BUILD clicked then: no building window.
    const Census build = run.State("build");
    ASSERT_FALSE(build.windows.empty());
    for (const std::string& w : build.windows)
        EXPECT_NE(w, "Win18Window") << "BUILD opened its window for a keep without a led troop";
}

} // namespace
