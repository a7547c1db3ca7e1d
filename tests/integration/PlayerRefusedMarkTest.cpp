// A person hires with his keep's market: its TRADE puts the pointer in the market's command mode, and
// red's raider, too strong a captain for any market to buy, clicked on the map wears the red cross
// from the demo's own picture while it plays, then nothing; he stays red's.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace player;

constexpr int kRaider = 103; // Ma Tai's unit
// The cross's colour, and where it stands above the raider's head on the frame after the click.
constexpr Rgb kCross{232, 24, 24};
constexpr Box kOverRaider{380, 276, 420, 314};

int Cross(const Frame& f, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb c = f.At(x, y);
            n += std::abs(c.r - kCross.r) < 12 && std::abs(c.g - kCross.g) < 12 &&
                 std::abs(c.b - kCross.b) < 12;
        }
    return n;
}
int Cross(const Frame& f) {
    return Cross(f, {0, 0, f.width, f.height});
}

TEST(PlayerRefusedMark, AStrongEnemyPickedByTheMarketsTradeWearsTheRedCrossAndStaysHis) {
    const player::Run run = Play("refused_mark", 2000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Census hiring = run.State("hiring"), before = run.State("before"), refused = run.State("refused");
    ASSERT_EQ(hiring.Hold("command"), 2) << "TRADE put the pointer in the market's command";
    ASSERT_EQ(before.Troop(kRaider).at("owner"), "2");
    ASSERT_EQ(before.Troop(kRaider).at("person"), "492");

    EXPECT_EQ(Cross(run.Dump("hiring")), 0) << "the cross's colour before any command";
    const Frame shown = run.Dump("refused");
    EXPECT_GT(Cross(shown, kOverRaider), 60) << "the red cross over the raider";
    EXPECT_EQ(Cross(shown), Cross(shown, kOverRaider)) << "the cross's colour away from the raider";
    EXPECT_EQ(refused.Troop(kRaider).at("owner"), "2") << "the refused command won him over";
    EXPECT_EQ(Cross(run.Dump("played")), 0) << "the cross stayed once played";
}

} // namespace
