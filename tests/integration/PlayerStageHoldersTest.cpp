// A person plays the stage list's sixth battle: its own picture in the list, and on the map the
// list's stages share, the castle the hills hold there under the hills' colours, not those of the
// kingdom the map was drawn for.
#include "PlayerRun.h"

#include "DemoNationRamps.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

constexpr int kBlue = 2, kJade = 3;

// A colour of the nation's ramp as the frame dump shows it: through the display's 5-6-5 pixel.
Rgb Shown(int nation, int entry) {
    const uint16_t p = demoramps::Pixel(nation, entry);
    auto widen = [](int v, int bits) { return uint8_t((v << (8 - bits)) | (v >> (2 * bits - 8))); };
    return {widen(p >> 11, 5), widen((p >> 5) & 63, 6), widen(p & 31, 5)};
}

// Pixels of a castle's two roof shades in the nation's colours within the box.
int RoofPixels(const Frame& f, const Box& box, int nation) {
    return f.Count(box, Shown(nation, 5)) + f.Count(box, Shown(nation, 6));
}

TEST(PlayerStageHolders, TheHillsFortOfTheSixthStageStandsInTheHillsColours) {
    const player::Run run = Play("stage_holders", 1200, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The list's picture tints the sixth stage's castles: the hills' two in their green, far
    // brighter than the picture's grass.
    const Frame list = run.Dump("list");
    ASSERT_TRUE(list.Valid());
    const Box preview{10, 9, 410, 309};
    int green = 0;
    for (int y = preview.y0; y < preview.y1; ++y)
        for (int x = preview.x0; x < preview.x1; ++x) {
            const Rgb c = list.At(x, y);
            green += c.g > 150 && c.r < 80 && c.b < 90;
        }
    EXPECT_GT(green, 800);

    const Census state = run.State("fort");
    EXPECT_EQ(state.mode, 1) << "the battle is on";
    const Frame fort = run.Dump("fort");
    ASSERT_TRUE(fort.Valid());
    const Box map{0, 0, 800, 540};
    EXPECT_GT(RoofPixels(fort, map, kJade), 1000) << "the fort's roofs in the hills' green";
    EXPECT_EQ(RoofPixels(fort, map, kBlue), 0) << "no castle left in blue, who holds none here";
}

} // namespace
