// The keep's troops and stock window sorts its items by class with its SORT button and redraws the
// list from its head: Market Road's keep holds a sword, two spears, a bow, then armour and a ring,
// and the armour's class comes before the bow's.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

// The item slots' corners on the screen: four to a row left of the stock's bar.
int SlotX(int slot) {
    return 186 + 33 * (slot % 4);
}
int SlotY(int slot) {
    return 124 + 34 * (slot / 4);
}

// The 32-pixel icon of slot a in frame f equals that of slot b in frame g.
bool SameIcon(const Frame& f, int a, const Frame& g, int b) {
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (!(f.At(SlotX(a) + x, SlotY(a) + y) == g.At(SlotX(b) + x, SlotY(b) + y))) return false;
    return true;
}

TEST(PlayerStockSort, SortPutsTheKeepsItemsInClassOrder) {
    const player::Run run = Play("stock_sort", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.State("stock").windows.front(), "Win14Window");
    const Frame stock = run.Dump("stock"), sorted = run.Dump("sorted");
    ASSERT_TRUE(stock.Valid());
    ASSERT_TRUE(sorted.Valid());
    ASSERT_FALSE(SameIcon(stock, 3, stock, 4)) << "the bow and the armour look alike";
    // Where each item stands after the sort, by the slot it stood in before.
    const struct { int after, before; } moves[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 3}, {5, 5}};
    for (const auto& m : moves)
        EXPECT_TRUE(SameIcon(sorted, m.after, stock, m.before))
            << "slot " << m.after << " after the sort should show slot " << m.before << "'s item";
}

} // namespace
