// A person rests the pointer on the main panel's menu buttons while the status line reports an
// attack on his keep, and on a bottom-row button of the building window: each tooltip stands where
// nothing else is written, so that its two lines read clean, and the status line stays readable
// beside it. In a keep under storm every rest on a building button lights it and shows its tooltip.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

using namespace player;

// The status line on the main panel below the map.
constexpr Box kStatusLine{258, 562, 458, 580};
// A tooltip ends at the bottom right corner of the window that asked for it: the main panel's strip
// (its right end at the minimap) and the building window. Each tooltip of the demo has two lines
// of 16 bytes: 138 x 42 pixels. Its top two rows lie over the map, which the check leaves out.
constexpr Box kMenuTip{462, 560, 600, 600};
constexpr Box kBuildTip{562, 288, 700, 330};

// Pixels bright enough to be letters: the status line's white, a caption's ink, a tooltip's text.
int Letters(const Frame& f, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb p = f.At(x, y);
            n += p.r > 160 && p.g > 160 && p.b > 120;
        }
    return n;
}

TEST(PlayerTooltips, MenuAndBuildingTooltipsStandWhereNothingElseIsWritten) {
    const player::Run run = Play("tooltips", 2400, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame status = run.Dump("status"), menu = run.Dump("menu"), list = run.Dump("list");
    const Frame build = run.Dump("build"), horse = run.Dump("horse");
    for (const Frame* f : {&status, &menu, &list, &build, &horse})
        ASSERT_TRUE(f->Valid());
    ASSERT_EQ(run.State("horse").mode, 1) << "the battle goes on";

    // The attack is on the status line, and nothing is written where the menu's tooltips stand.
    ASSERT_GT(Letters(status, kStatusLine), 150) << "the keep's name and the warning";
    EXPECT_EQ(Letters(status, kMenuTip), 0) << "letters under the menu buttons' tooltips";
    for (const Frame* tip : {&menu, &list}) {
        EXPECT_GT(Letters(*tip, kMenuTip), 150) << "the tooltip's two lines";
        EXPECT_GT(Letters(*tip, kStatusLine), 150) << "the status line beside it";
    }
    EXPECT_GT(Changed(menu, list, kMenuTip.x0, kMenuTip.y0, kMenuTip.x1, kMenuTip.y1), 100)
        << "LIST says other words than MENU";

    // The building window's bottom right corner holds no caption; HORSE CAMP's tooltip stands there.
    EXPECT_EQ(Letters(build, kBuildTip), 0) << "letters under the building window's tooltips";
    EXPECT_GT(Letters(horse, kBuildTip), 150) << "the tooltip's two lines";
}

// The pointer jumps from one menu button straight onto the next, one move each: every button it
// lands on lights and shows its own tooltip, as when it comes from the map.
TEST(PlayerTooltips, AJumpFromOneMenuButtonStraightOntoAnotherLightsItAndShowsItsTooltip) {
    const player::Run run = Play("tooltip_jumps", 1000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame away = run.Dump("away");
    ASSERT_TRUE(away.Valid());
    ASSERT_EQ(Letters(away, kMenuTip), 0);
    constexpr Box kMenu{4, 563, 44, 579}, kBrief{46, 563, 86, 579}, kView{4, 581, 44, 599},
        kList{46, 581, 86, 599};
    const struct {
        const char* rest;
        Box button;
    } rests[] = {{"menu", kMenu},  {"list", kList},  {"view", kView}, {"brief", kBrief},
                 {"menu2", kMenu}, {"view2", kView}, {"list2", kList}};
    const Frame* last = &away;
    std::vector<Frame> frames;
    frames.reserve(std::size(rests));
    for (const auto& r : rests) {
        SCOPED_TRACE(r.rest);
        frames.emplace_back(run.Dump(r.rest));
        const Frame& f = frames.back();
        ASSERT_TRUE(f.Valid());
        // The pointer alone changes fewer than 150 pixels of a button.
        EXPECT_GT(Changed(away, f, r.button.x0, r.button.y0, r.button.x1, r.button.y1), 250)
            << "the hover face";
        EXPECT_GT(Letters(f, kMenuTip), 150) << "the tooltip's two lines";
        EXPECT_GT(Changed(*last, f, kMenuTip.x0, kMenuTip.y0, kMenuTip.x1, kMenuTip.y1), 100)
            << "the tooltip of the button left";
        last = &f;
    }
}

// The storm costs the keep men and the city's values change day by day, which weighs the building
// window's prices again; meanwhile blue takes Hill Mill through its gate, opened for red's Xin Ru, and
// a city changing hands lets go of the pointer's hold. Neither may leave GUILD unlit or without its tooltip
// when the pointer comes back.
TEST(PlayerTooltips, EveryRestOnABuildingButtonOfAStormedKeepLightsItAndShowsItsTooltip) {
    const player::Run run = Play("stormed_build", 2100, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // GUILD's top edge, above the pointer: white only in its hover picture.
    constexpr Box kGuildTop{328, 220, 396, 222};
    constexpr Rgb kWhite{255, 255, 255};
    const char* const rests[] = {"rest1", "rest2", "rest3", "rest4", "rest5", "rest6", "rest7", "rest8"};
    int keepStrength = -1;
    for (const char* rest : rests) {
        SCOPED_TRACE(rest);
        const Frame f = run.Dump(rest);
        ASSERT_TRUE(f.Valid());
        const Census census = run.State(rest);
        ASSERT_EQ(census.mode, 1) << "the battle goes on";
        ASSERT_EQ(census.City(1)["owner"], "1") << "Pine Keep is still red's";
        keepStrength = std::stoi(census.City(1)["strength"]);
        EXPECT_GT(f.Count(kGuildTop, kWhite), 100) << "GUILD's hover frame";
        EXPECT_GT(Letters(f, kBuildTip), 150) << "GUILD's tooltip";
    }
    EXPECT_LT(keepStrength, std::stoi(run.State("rest1").City(1)["strength"])) << "the keep was stormed";
    EXPECT_EQ(run.State("rest1").City(2)["owner"], "1");
    EXPECT_EQ(run.State("rest3").City(2)["owner"], "2") << "blue took Hill Mill between the rests";
}

// One rest on GUILD across the frames where cities change hands and the status line turns to the
// keep's storm: blue's Chen Dao walks into red's Hill Mill as its gate opens for red's Xin Ru; Xin Ru,
// striking the mill from before its gate, wears the lone Chen Dao down inside and walks in to take it
// back; then red's Cao Ren breaks blue's Marsh Ferry's gate and walks in. Each taking lets go of the
// pointer's hold, and the prices weighed again redraw the buttons. GUILD stays lit and shows its
// tooltip again as the pointer rests.
TEST(PlayerTooltips, ARestOnABuildingButtonLastsThroughCitiesChangingHandsAndTheStatusLineTurning) {
    const player::Run run = Play("stormed_rest", 1700, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    constexpr Box kGuildTop{328, 220, 396, 222};
    constexpr Rgb kWhite{255, 255, 255};
    constexpr int kHillMill = 2, kMarshFerry = 4;
    const Census before = run.State("before"), mill = run.State("mill"), retaken = run.State("retaken"),
                 ferry = run.State("ferry");
    ASSERT_EQ(before.City(kHillMill)["owner"], "1");
    ASSERT_EQ(before.City(kMarshFerry)["owner"], "2");
    ASSERT_EQ(mill.City(kHillMill)["owner"], "2") << "blue took Hill Mill during the rest";
    ASSERT_EQ(mill.City(kMarshFerry)["owner"], "2");
    ASSERT_EQ(retaken.City(kHillMill)["owner"], "1") << "red took Hill Mill back during the rest";
    ASSERT_EQ(retaken.City(kMarshFerry)["owner"], "2");
    ASSERT_EQ(ferry.City(kMarshFerry)["owner"], "1") << "red took Marsh Ferry during the rest";
    ASSERT_EQ(ferry.City(kHillMill)["owner"], "1");
    EXPECT_GT(Changed(run.Dump("before"), run.Dump("ferry"), kStatusLine.x0, kStatusLine.y0, kStatusLine.x1,
                      kStatusLine.y1),
              100)
        << "the status line turned during the rest";
    for (const char* rest : {"before", "mill", "retaken", "ferry"}) {
        SCOPED_TRACE(rest);
        const Frame f = run.Dump(rest);
        ASSERT_TRUE(f.Valid());
        EXPECT_GT(f.Count(kGuildTop, kWhite), 100) << "GUILD's hover frame";
        EXPECT_GT(Letters(f, kBuildTip), 150) << "GUILD's tooltip";
    }
}

} // namespace
