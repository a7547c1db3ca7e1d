// In a campaign battle the keep picks no led troop of itself: a general who walks in leaves BUILD
// and RECRUIT grey until the person makes him the led troop with ORDER and a click on him in the
// yard; then the keep can build and recruit.
#include "KeepPanelLooks.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1;
constexpr int kLuMin = 101;

TEST(PlayerCampaignKeepLeader, AGeneralWhoWalksInIsMadeTheLedTroopByOrderAndTheKeepCanBuild) {
    const player::Run run = Play("camp_keep", 3000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"keep", "led"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
        ASSERT_EQ(run.State(name).holds.at("city"), std::to_string(kKeep)) << name;
    }

    // Walked in, Lu Min is the keep's one unit, and the keep has no led troop of itself.
    const Census keep = run.State("keep"), led = run.State("led");
    EXPECT_EQ(keep.City(kKeep).at("units"), "1");
    EXPECT_EQ(keep.Troop(kLuMin).at("home"), std::to_string(kKeep));
    EXPECT_EQ(keep.City(kKeep).at("led"), "0");
    for (const Box& b : {kSelf, kBuild, kRecruit})
        EXPECT_TRUE(Grey(run.Dump("keep"), b)) << b.x0;

    // ORDER and the click on him: he leads the keep, and SELF, BUILD and RECRUIT open.
    EXPECT_EQ(led.City(kKeep).at("led"), "1");
    for (const Box& b : {kSelf, kBuild, kRecruit})
        EXPECT_TRUE(Lit(run.Dump("led"), b)) << b.x0;
}

} // namespace
