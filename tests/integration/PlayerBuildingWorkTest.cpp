// A camp bought in the keep rises under the dust of work: while its site is being built the map
// shows the demo's work animation over the plot, and once the camp stands the dust is gone.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

constexpr Rgb kDust{255, 215, 0};           // the work animation's dust as the screen shows it
constexpr Box kLeftPlot{120, 90, 280, 170}; // the plot above the keep's left tower, where the camp goes

TEST(PlayerBuildingWork, TheCampsSiteShowsTheDustOfWorkUntilTheCampStands) {
    const player::Run run = Play("keep_leader_build", 2400, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame bought = run.Dump("bought"), building = run.Dump("building"), stands = run.Dump("recruit");
    for (const Frame* f : {&bought, &building, &stands})
        ASSERT_TRUE(f->Valid());
    EXPECT_EQ(bought.Count(kLeftPlot, kDust), 0);
    EXPECT_GT(building.Count(kLeftPlot, kDust), 100) << "no dust of work over the site";
    EXPECT_EQ(building.Count(kLeftPlot.x1, 0, building.width, building.height, kDust), 0) << "dust elsewhere";
    EXPECT_EQ(stands.Count(kLeftPlot, kDust), 0) << "the dust outlived the building";
}

} // namespace
