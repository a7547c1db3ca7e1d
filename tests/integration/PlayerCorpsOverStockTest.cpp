// The corps page opened while a window of city items stands keeps that window in front of it, in
// sight and under the pointer: the keep's troops and stock, the preparation's stock and its items.
// A spear of the keep's stock dragged onto a general's weapon slot on the corps page arms him.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace player;

// The two front-most windows of the census.
std::vector<std::string> Front(const Census& c) {
    return std::vector<std::string>(c.windows.begin(),
                                    c.windows.begin() + std::min<size_t>(2, c.windows.size()));
}

// The window's left edge over the corps page: its gold frame, two columns of a hundred rows.
int LeftEdge(const Frame& f, int x) {
    return f.Count(x, 150, x + 2, 250, kGoldFrame);
}

TEST(PlayerCorpsOverStock, TheKeepsStockStaysInFrontAndItsSpearArmsAGeneralOfTheCorps) {
    const player::Run run = Play("corps_over_stock", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.State("stock").windows.front(), "Win14Window");
    const Census corps = run.State("corps");
    EXPECT_EQ(Front(corps), (std::vector<std::string>{"Win14Window", "Win29Window"}));
    const Frame before = run.Dump("corps"), after = run.Dump("dropped");
    ASSERT_TRUE(before.Valid());
    ASSERT_TRUE(after.Valid());
    EXPECT_EQ(LeftEdge(before, 180), 200) << "the stock window drawn over the corps page";

    // The spear leaves the stock's first row and shows in Wen Li's weapon slot, left of the stock.
    EXPECT_GT(Changed(before, after, 10, 195, 45, 228), 300) << "Wen Li's weapon slot";
    EXPECT_GT(Changed(before, after, 186, 125, 320, 190), 300) << "the stock's first row";
    EXPECT_GT(Changed(before, after, 40, 128, 100, 144), 0) << "Wen Li's attack, raised by the spear";
}

TEST(PlayerCorpsOverStock, ThePreparationsStockAndItemsStayInFrontOfTheCorpsPage) {
    const player::Run run = Play("corps_over_preparation", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Front(run.State("stock-corps")), (std::vector<std::string>{"Win14Window", "Win29Window"}));
    EXPECT_EQ(LeftEdge(run.Dump("stock-corps"), 180), 200) << "the stock window drawn over the corps page";
    EXPECT_EQ(Front(run.State("items-corps")), (std::vector<std::string>{"Win22Window", "Win29Window"}));
    EXPECT_EQ(LeftEdge(run.Dump("items-corps"), 150), 200) << "the items window drawn over the corps page";
    // Esc twice closes both, whichever is in front.
    const Census closed = run.State("closed");
    EXPECT_EQ(closed.scene, 16);
    EXPECT_EQ(Front(closed), (std::vector<std::string>{"Win05Window", "Win80Window"}));
}

} // namespace
