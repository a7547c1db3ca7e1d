// The order page as a person meets it: its CANCEL drawn where it takes the click, and of the
// formations only those the general can take shown. Wen Li (STR 50, INT 2, PHY 48, CHA 7, AGI 38)
// can take the line alone.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace player;

constexpr Rgb kFace{107, 69, 41}; // the unit pages' button face
constexpr Box kCancel{480, 350, 560, 372}, kOk{360, 350, 440, 372}, kLine{308, 170, 380, 190};

// Pixels of the box that differ from the page's background beside it (one colour a row, taken at
// x 612, right of the formations).
int OffBackground(const Frame& f, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            n += f.At(x, y) != f.At(612, y);
    return n;
}

TEST(PlayerOrderPage, CancelIsDrawnAndClosesThePageAndOnlyTheFormationsOfferedShow) {
    const player::Run run = Play("order_page", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Census order = run.State("order");
    ASSERT_FALSE(order.windows.empty());
    ASSERT_EQ(order.windows.front(), "Win30Window");
    const Frame page = run.Dump("order");
    ASSERT_TRUE(page.Valid());

    EXPECT_GT(page.Count(kCancel, kCaption), 10) << "CANCEL's caption";
    EXPECT_GT(page.Count(kCancel, kFace), 500) << "CANCEL's face";
    EXPECT_GT(page.Count(kLine, kCaption), 10) << "the line, which he can take";
    EXPECT_GT(OffBackground(page, kOk), 500) << "OK, grey until a choice";
    // WEDGE, CRESCENT and SQUARE right of the line, CROSS .. CIRCLE below: nothing but background.
    EXPECT_EQ(OffBackground(page, {384, 170, 608, 190}), 0);
    EXPECT_EQ(OffBackground(page, {308, 194, 608, 214}), 0);

    const Census cancelled = run.State("cancelled");
    EXPECT_EQ(std::count(cancelled.windows.begin(), cancelled.windows.end(), "Win30Window"), 0);
    EXPECT_EQ(cancelled.windows.front(), "Win07Window") << "the equipment page again";
}

} // namespace
