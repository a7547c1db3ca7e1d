// A person opens the overview from the main panel's VIEW: a heading sorts the officers by it and a
// second click turns the order round, and a click on one of his cities moves the view there, as the
// minimap's frame and the map after CLOSE show.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace player;

constexpr Rgb kWhite{255, 255, 255};

// The letters of the officer's name in the first column of the overview's rows (the rows' shades
// differ, their white letters not).
int NameDiffers(const Frame& a, int rowA, const Frame& b, int rowB) {
    int n = 0;
    // The cells are inset: past x 104 the next column's text begins.
    for (int y = 0; y < 20; ++y)
        for (int x = 32; x < 104; ++x)
            n += (a.At(x, 180 + 20 * rowA + y) == kWhite) != (b.At(x, 180 + 20 * rowB + y) == kWhite);
    return n;
}

// The middle column of the minimap's white frame, which marks the part of the map in view: the
// middle of its top and bottom edges, white runs of at least ten pixels, so that a troop's dot
// flashing white under attack does not count.
double ViewFrameX(const Frame& f) {
    constexpr int kEdge = 10;
    long sum = 0, n = 0;
    for (int y = 452; y < 582; ++y)
        for (int x = 620; x < 790;) {
            int end = x;
            while (end < 790 && f.At(end, y) == kWhite)
                ++end;
            if (end - x >= kEdge)
                for (int i = x; i < end; ++i)
                    sum += i, ++n;
            x = end > x ? end : x + 1;
        }
    return n ? double(sum) / double(n) : 0;
}

TEST(PlayerOverview, HeadingsSortTheOfficersAndACityRowMovesTheViewThere) {
    const player::Run run = Play("overview", 2000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame map = run.Dump("map"), officers = run.Dump("officers"), strongest = run.Dump("strongest");
    const Frame weakest = run.Dump("weakest"), cities = run.Dump("cities"), mill = run.Dump("mill");
    const Frame closed = run.Dump("closed");
    for (const Frame* f : {&map, &officers, &strongest, &weakest, &cities, &mill, &closed})
        ASSERT_TRUE(f->Valid());
    EXPECT_EQ(run.State("officers").mode, 1);

    // VIEW opens the window over the map, framed in gold.
    EXPECT_GT(Changed(map, officers, 20, 90, 780, 420), 150000);
    EXPECT_GT(officers.Count(20, 90, 780, 420, kGoldFrame), 2000);

    // Listed as Wen Li (122), Gao Lan (114), Zhao Feng (210, hurt), Lu Min (220) and the vanguard
    // Shi Kang (238, hurt): HP puts the strongest first, the second click the weakest; each name
    // moves whole to its new row.
    const struct {
        const Frame* frame;
        std::vector<int> from; // the first listing's row each row now shows
    } sorts[] = {{&strongest, {4, 3, 2, 0, 1}}, {&weakest, {1, 0, 2, 3, 4}}};
    for (const auto& sort : sorts)
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(NameDiffers(*sort.frame, row, officers, sort.from[size_t(row)]), 0);
            if (sort.from[size_t(row)] != row) EXPECT_GT(NameDiffers(*sort.frame, row, officers, row), 20);
        }

    // MY CITIES; Blue Mill's row moves the minimap's frame to the east, the overview stays.
    EXPECT_GT(Changed(weakest, cities, 30, 180, 730, 230), 3000) << "the cities' list";
    EXPECT_GT(ViewFrameX(map), 0);
    EXPECT_NEAR(ViewFrameX(cities), ViewFrameX(map), 2);
    EXPECT_GT(ViewFrameX(mill), ViewFrameX(cities) + 20);
    EXPECT_LT(Changed(cities, mill, 20, 90, 780, 180), 2000) << "the overview is still open";

    // CLOSE: the map the view moved to, no more the keep's.
    EXPECT_LT(closed.Count(20, 90, 780, 420, kGoldFrame), 500);
    EXPECT_GT(Changed(map, closed, 0, 30, 800, 330), 40000);
}

} // namespace
