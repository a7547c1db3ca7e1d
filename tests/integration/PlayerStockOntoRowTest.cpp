// An item of the keep's stock dropped on a general's row button, rather than on one of his slots,
// still goes where it fits; what it replaces goes back to the stock.
#include "DumpReads.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kWenLi = 161;
// The stock's first row: the sword, two spears and the bow.
constexpr Box kFirstRow{186, 125, 320, 158};

// Pixels that differ between the stock's cell (column, row) of one frame and another cell of another.
int CellsDiffer(const Frame& a, int columnA, int rowA, const Frame& b, int columnB, int rowB) {
    constexpr int kLeft = 189, kTop = 128, kAcross = 33, kDown = 34, kInside = 26;
    int differ = 0;
    for (int y = 0; y < kInside; ++y)
        for (int x = 0; x < kInside; ++x)
            differ += !(a.At(kLeft + kAcross * columnA + x, kTop + kDown * rowA + y) ==
                        b.At(kLeft + kAcross * columnB + x, kTop + kDown * rowB + y));
    return differ;
}

TEST(PlayerStockOntoRow, TheStocksItemsDroppedOnAGeneralsRowArmHimAndTheStockTakesTheOldOne) {
    const player::Run run = Play("stock_onto_general", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame stock = run.Dump("stock"), spear = run.Dump("spear"), sword = run.Dump("sword");
    ASSERT_TRUE(stock.Valid());
    ASSERT_TRUE(spear.Valid());
    ASSERT_TRUE(sword.Valid());
    const struct {
        const char* dump;
        const char* items;
    } steps[] = {
        {"stock", "0,0,0,0,0,0,0,0,0,0"},
        {"spear", "3,0,0,0,0,0,0,0,0,0"}, // the spear in his weapon slot
        {"sword", "1,0,0,0,0,0,0,0,0,0"}, // the sword in its place
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.dump);
        const Census c = run.State(s.dump);
        EXPECT_EQ(c.Troop(kWenLi).at("items"), s.items);
        EXPECT_EQ(c.Hold("drag"), 0);
        EXPECT_EQ(c.holds.at("dragfrom"), "-") << "the drag is over";
    }
    EXPECT_GT(Changed(stock, spear, kFirstRow), 300) << "the spear left the stock";
    EXPECT_GT(Changed(spear, sword, kFirstRow), 300) << "the sword left it";
    // The spear it replaced came back to the stock's end, after the ring.
    EXPECT_EQ(CellsDiffer(stock, 1, 0, sword, 0, 1), 0) << "the spear at the second row's first cell";
    EXPECT_GT(CellsDiffer(stock, 0, 0, sword, 0, 1), 100) << "a cell showing another item differs";
}

} // namespace
