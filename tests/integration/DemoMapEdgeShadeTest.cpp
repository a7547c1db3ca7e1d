// The battle map's cells beside what is not yet seen are shaded by the demo's masks: the cells along
// the map's left edge (beyond which nothing is ever seen) fade from their own ground's colours in
// their inner half to black at the edge.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace player;

constexpr int kStripWidth = 24;  // the edge column's half-cells, and a little of the next column
constexpr int kViewBottom = 390; // above the panels

int Brightest(const Rgb& p) {
    return std::max({p.r, p.g, p.b});
}

TEST(DemoMapEdgeShade, TheCellsAtTheMapsEdgeFadeFromTheirGroundToBlackTowardIt) {
    const player::Run run = Play("demo_ground", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame f = run.Dump("opening");
    ASSERT_TRUE(f.Valid());
    // Rows where the edge cells' ground meets the next column's full ground: the ground's colour at
    // the strip's inner end.
    int fading = 0, shaded = 0, rows = 0;
    for (int y = 0; y < kViewBottom; ++y) {
        const int ground = Brightest(f.At(kStripWidth + 4, y));
        if (ground < 100) continue; // not grass there (a building, a name)
        ++rows;
        int steps = 0, last = -1;
        for (int x = 0; x < kStripWidth; ++x) {
            const int v = Brightest(f.At(x, y));
            if (v > 16 && v < ground - 16) ++shaded; // neither black nor the ground's own colour
            if (last >= 0 && v > last) ++steps;
            last = v;
        }
        fading += steps >= 5 ? 1 : 0; // brightening toward the map in several steps
    }
    ASSERT_GT(rows, kViewBottom / 2);
    EXPECT_GT(fading, rows / 2) << "the edge cells do not fade toward the edge";
    EXPECT_GT(shaded, rows * 4) << "the edge cells are drawn black or whole, not shaded";
}

} // namespace
