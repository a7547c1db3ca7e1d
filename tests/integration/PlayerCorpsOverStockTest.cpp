// The corps page opened while a window of city items stands keeps that window in front of it, in
// sight and under the pointer: the keep's troops and stock, the preparation's stock and its items.
// A spear of the keep's stock dragged onto a general's weapon slot on the corps page arms him.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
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

// The drag of the script, the button held at the end.
constexpr char kSpearHeld[] = "270:press 235,140;275:move 230,150;280:move 150,180;285:move 27,212;"
                              "290:dump @OUT@/held.bmp";

// The spear of the keep's stock held on the pointer over Wen Li's weapon slot, the button not let go:
// whatever goes from under the drag takes it along. Esc closes the stock (and the pages with it),
// and the spear let go over the corps page's place then falls nowhere; the battle won through the
// code line tears the world down, the stock's pictures with it, and the record screen follows with
// nothing on the pointer.
TEST(PlayerCorpsOverStock, WhatGoesFromUnderADraggedSpearTakesTheDragAlong) {
    const struct {
        const char* name;
        const char* steps; // from frame 300 on, the button still held
        const char* windowsAfter;
    } cases[] = {
        {"esc",
         "300:key 27;305:dump @OUT@/gone.bmp;310:move 30,215;315:release 27,212;320:move 700,450;330:close",
         "Win05Window Win03Window Win13Window Win11Window Win04Window Win01Window Win01Window MapView "},
        {"won",
         "300:key 120;310:text skyvane;320:key 13;await mode=0;30:move 300,300;40:dump "
         "@OUT@/gone.bmp;60:close",
         "BattleRecordScreen "},
    };
    std::vector<std::future<player::Run>> runs;
    for (const auto& c : cases)
        runs.push_back(std::async(std::launch::async, [&c] {
            return PlaySteps(
                std::string("corps_over_stock-") + c.name,
                [&](const std::filesystem::path& out) {
                    std::string steps = ReadScript("corps_over_stock", out);
                    steps = steps.substr(0, steps.find(";270:")) + ";" + kSpearHeld + ";" + c.steps;
                    for (size_t at; (at = steps.find("@OUT@")) != std::string::npos;)
                        steps.replace(at, 5, out.string());
                    return steps;
                },
                3000, 400);
        }));
    for (size_t i = 0; i < runs.size(); ++i) {
        const player::Run run = runs[i].get();
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.State("held").Hold("drag"), 1) << "the spear on the pointer";
        const Census gone = run.State("gone");
        EXPECT_EQ(gone.Hold("drag"), 0);
        std::string windows;
        for (const std::string& w : gone.windows)
            windows += w + " ";
        EXPECT_EQ(windows, cases[i].windowsAfter);
    }
}

} // namespace
