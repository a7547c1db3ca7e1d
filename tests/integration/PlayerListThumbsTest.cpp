// A person scrolls the lists of his keep's market and of its troops and stock window by their arrows
// and by dragging a thumb: each list follows, and each bar's thumb is drawn where its list stands, so
// that he can grab it there again. The keep's stock grows past its sixteen slots by what he buys.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr Rgb kThumb{90, 154, 165};

// A bar on the screen: a column through its thumb and its track's top and height. The thumb is the
// track's share that the sixteen slots are of the list, rounded up to rows of four.
struct Bar {
    int column, top, height;
};
constexpr Bar kGoodsBar{294, 146, 134}, kMarketStockBar{634, 146, 134}, kKeepItemsBar{324, 124, 134};

// The thumb's top on the screen, -1 when none is drawn.
int ThumbTop(const Frame& f, const Bar& bar) {
    for (int y = bar.top; y < bar.top + bar.height; ++y)
        if (f.At(bar.column, y) == kThumb) return y;
    return -1;
}

// Where a thumb stands for `position` of a list of `range` entries (a multiple of four).
int ExpectedTop(const Bar& bar, int position, int range) {
    const int thumb = bar.height * 16 / range;
    return bar.top + position * (bar.height - thumb) / (range - 16);
}

// A half of slots, four to a row: the corner of its first slot.
struct Slots {
    int x, y;
};
constexpr Slots kGoods{156, 146}, kMarketStock{498, 146}, kKeepItems{186, 124};

// The 32-pixel icon of slot a of frame f equals that of slot b of frame g.
bool SameIcon(const Frame& f, int a, const Frame& g, int b, const Slots& s) {
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (!(f.At(s.x + 33 * (a % 4) + x, s.y + 34 * (a / 4) + y) ==
                  g.At(s.x + 33 * (b % 4) + x, s.y + 34 * (b / 4) + y)))
                return false;
    return true;
}

TEST(PlayerListThumbs, TheMarketsAndTheKeepsListsDrawTheirThumbsWhereTheyStand) {
    const player::Run run = Play("list_thumbs", 1300, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The merchant's goods fill 32 entries; the 6 items of the keep and 11 bought fill 20.
    const struct {
        const char* dump;   // after the scroll
        const char* before; // the list at its start
        const char* window; // in front
        Bar bar;
        Slots slots;
        int range, position;
    } cases[] = {
        {"market", "market", "Win22Window", kGoodsBar, kGoods, 32, 0},
        {"goods-arrow", "market", "Win22Window", kGoodsBar, kGoods, 32, 4},
        // Dragged 9 pixels of 67: two steps of four, the button still held.
        {"goods-dragging", "market", "Win22Window", kGoodsBar, kGoods, 32, 12},
        {"bought", "bought", "Win22Window", kMarketStockBar, kMarketStock, 20, 0},
        {"stock-arrow", "bought", "Win22Window", kMarketStockBar, kMarketStock, 20, 4},
        {"keep-stock", "keep-stock", "Win14Window", kKeepItemsBar, kKeepItems, 20, 0},
        {"keep-arrow", "keep-stock", "Win14Window", kKeepItemsBar, kKeepItems, 20, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        const Frame f = run.Dump(c.dump), before = run.Dump(c.before);
        ASSERT_TRUE(f.Valid());
        ASSERT_TRUE(before.Valid());
        ASSERT_FALSE(run.State(c.dump).windows.empty());
        EXPECT_EQ(run.State(c.dump).windows.front(), c.window);
        EXPECT_EQ(ThumbTop(f, c.bar), ExpectedTop(c.bar, c.position, c.range))
            << "the thumb is not where the list stands";
        // The first slot shows the entry that stood at the position when the list was at its start.
        EXPECT_TRUE(SameIcon(f, 0, before, c.position, c.slots)) << "the list did not follow";
    }
}

} // namespace
