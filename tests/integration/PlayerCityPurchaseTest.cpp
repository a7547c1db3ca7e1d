// A person opens his own keep with a click on its ground and opens the recruiting and building
// windows from its command panel; the farm he picks follows the pointer over the map as a plot to
// be placed. Each screen is checked by its
// pixels, the keep by the census.
#include "DumpReads.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

// The windows of the keep, where the demo's layouts put them.
constexpr Box kStatusBar{0, 0, 800, 26};
constexpr Box kCommandPanel{500, 330, 800, 560};
constexpr Box kPopUp{250, 140, 550, 330}; // the recruiting and the building window
constexpr Box kPlotGround{100, 100, 200, 200};

int Count(const Frame& f, const Box& b, Rgb colour) {
    return f.Count(b, colour);
}

TEST(PlayerCityPurchase, TheOwnKeepOpensByAClickAndItsPanelOpensRecruitingAndBuilding) {
    const player::Run run = Play("city_purchase", 3000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame city = run.Dump("city");
    const Frame recruit = run.Dump("recruit"), build = run.Dump("build"), plot = run.Dump("plot");
    for (const Frame* f : {&city, &recruit, &build, &plot})
        ASSERT_TRUE(f->Valid());

    // A click on the keep's courtyard: the status bar along the top and the command panel at the
    // right, framed in gold, where the battle showed the map.
    EXPECT_EQ(run.State("city").mode, 1);
    EXPECT_EQ(run.State("city").City(1).at("owner"), "1") << "the keep is the player's";
    EXPECT_GT(Count(city, kStatusBar, kGoldFrame), 2500);
    EXPECT_GT(Count(city, kCommandPanel, kGoldFrame), 1500);

    // RECRUIT opens its window over the map; a right click on it puts it away, and BUILD opens
    // the building window in its place with its kinds to buy.
    EXPECT_GT(Changed(city, recruit, kPopUp), 20000) << "the recruiting window";
    EXPECT_GT(Changed(recruit, build, kPopUp), 2000) << "the building window took its place";

    // FARM: the plot to be placed follows the pointer over the grass.
    EXPECT_GT(Changed(build, plot, kPlotGround), 3000) << "the plot under the pointer";
}

} // namespace
