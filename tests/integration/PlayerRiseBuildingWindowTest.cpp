// A castle that grows while its building window stands open: on the market road's first stage a
// person picks his keep, opens BUILD and buys the first house of its special line, whose second
// house a keep of his scale may not build yet. With BUILD open again he grows the keep by the code
// line (F9, "morrowax", Enter): the open window at once offers what the grown keep may build, as the
// window opened afresh does.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1;
// The building window's buttons, and among them the special line's.
constexpr Box kButtons{256, 170, 540, 310};
constexpr Box kSpecialLine{472, 270, 540, 310};

TEST(PlayerRiseBuildingWindow, TheOpenBuildingWindowOffersWhatTheGrownKeepMayBuild) {
    const player::Run run = PlaySteps(
        "rise_building_window",
        [](const std::filesystem::path& out) {
            const std::string o = out.string();
            // The keep, BUILD, the special line's first house over the tilled plot above the keep's
            // left tower, a click that buys it, CLOSE; BUILD again. The code line grows the keep;
            // then CLOSE and BUILD once more. The pointer rests on the map for each picture.
            return "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 308,348;"
                   "50:click 100,560;await mode=1;30:click 400,60;60:click 400,60;90:click 400,60;"
                   "120:click 400,60;150:click 400,60;180:click 400,60;200:click 400,250;220:click "
                   "685,458;240:click 506,290;245:move 200,100;250:click 200,100;265:click 505,152;"
                   "270:click 685,458;280:move 600,100;285:dump " +
                   o + "/before.bmp;290:key 120;300:text morrowax;310:key 13;320:dump " + o +
                   "/grown.bmp;330:click 505,152;340:click 685,458;350:move 600,100;355:dump " + o +
                   "/reopened.bmp;360:close";
        },
        1200, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.State("before").City(kKeep).at("scale"), "3");
    ASSERT_EQ(run.State("grown").City(kKeep).at("scale"), "4") << "the code line did not grow the keep";
    for (const char* dump : {"before", "grown", "reopened"})
        EXPECT_EQ(run.State(dump).windows.front(), "Win18Window") << dump;

    const Frame before = run.Dump("before"), grown = run.Dump("grown"), reopened = run.Dump("reopened");
    ASSERT_TRUE(before.Valid() && grown.Valid() && reopened.Valid());
    // The grown keep may build the special line's second house: its button comes alive.
    ASSERT_GT(Changed(before, reopened, kSpecialLine.x0, kSpecialLine.y0, kSpecialLine.x1, kSpecialLine.y1),
              200);
    // The window open through the growth shows its buttons as the window opened afresh does.
    EXPECT_EQ(Changed(grown, reopened, kButtons.x0, kButtons.y0, kButtons.x1, kButtons.y1), 0)
        << "the open building window still offers what the keep could build before it grew";
}

} // namespace
