// A person builds and recruits in his keep after its general has been out: the keep's led general
// walked out and back in leaves the keep without a led troop, and SELF, BUILD and RECRUIT grey;
// ORDER and a click on him in the courtyard make him the led troop again and light them. The keep's
// empty plots lie tilled amid the grass; the pointer's house over one turns its footprint blue, a
// click buys a foot camp there, and once it stands FOOTMEN queues a soldier.
#include "KeepPanelLooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1;
constexpr int kCampPrice = 100;
// The tilled earth of an empty plot, and the plot above the keep's left tower.
constexpr Rgb kEarth{123, 85, 49};
constexpr Box kLeftPlot{120, 90, 280, 170};

int Value(const Census& c, const char* key) {
    return std::stoi(c.City(kKeep).at(key));
}

TEST(PlayerKeepLeaderBuild, AGeneralMadeLedTroopAgainLetsTheKeepBuildOnItsTilledPlotAndRecruit) {
    const player::Run run = Play("keep_leader_build", 2400, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"open", "out", "reopen", "led", "placing", "bought", "recruit", "queued"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }

    // Opened at first the keep has its led general; the plots lie tilled and bare.
    const Frame open = run.Dump("open");
    EXPECT_EQ(Value(run.State("open"), "led"), 1);
    EXPECT_TRUE(Lit(open, kBuild) && Lit(open, kRecruit) && Lit(open, kSelf));
    EXPECT_GT(open.Count(kLeftPlot, kEarth), 2000);

    // Out and back in, he leads it no more: the three buttons are grey.
    EXPECT_EQ(Value(run.State("out"), "led"), 0);
    EXPECT_EQ(Value(run.State("out"), "units"), 1);
    const Frame reopen = run.Dump("reopen");
    EXPECT_EQ(Value(run.State("reopen"), "units"), 2) << "he is back in the keep";
    EXPECT_EQ(Value(run.State("reopen"), "led"), 0);
    EXPECT_TRUE(Grey(reopen, kBuild) && Grey(reopen, kRecruit) && Grey(reopen, kSelf));

    // ORDER and the click on him: the keep's led troop again, the buttons lit.
    const Frame led = run.Dump("led");
    EXPECT_EQ(Value(run.State("led"), "led"), 1);
    EXPECT_TRUE(Lit(led, kBuild) && Lit(led, kRecruit) && Lit(led, kSelf));

    // The house over the tilled plot shows its footprint blue; the click buys the camp.
    EXPECT_GT(BlueTint(run.Dump("placing"), kLeftPlot), 3000);
    EXPECT_EQ(BlueTint(reopen, kLeftPlot), 0);
    EXPECT_EQ(Value(run.State("placing"), "gold") - Value(run.State("bought"), "gold"), kCampPrice);

    // The camp stands: FOOTMEN takes a soldier's price and queues him for training.
    const Census recruit = run.State("recruit"), queued = run.State("queued");
    EXPECT_EQ(Value(recruit, "training"), 0);
    EXPECT_EQ(Value(queued, "training"), 1);
    EXPECT_GT(Value(recruit, "gold"), Value(queued, "gold"));
    EXPECT_GT(Value(recruit, "people"), Value(queued, "people"));
}

} // namespace
