// A convoy stands out of the fighting: its troop takes nothing dragged onto it. A drop it refuses
// still ends the drag, so no page is left as the source of a drag that is over; the potion stays
// with the general it was dragged from. The same drag onto a general's row gives it to him.
#include "DumpReads.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr Box kZhaoFengsBelt{308, 418, 340, 448}, kLuMinsBelt{308, 386, 340, 416},
    kConvoysBelt{344, 346, 376, 376};

TEST(PlayerRefusedDrop, ADropTheConvoyRefusesEndsTheDragAndLeavesThePotionWhereItWas) {
    const player::Run run = Play("refused_drop", 700, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Census belt = run.State("belt");
    ASSERT_EQ(belt.windows.front(), "Win34Window") << "the belt page";
    ASSERT_EQ(belt.selected.size(), 3u) << "the convoy, Lu Min and Zhao Feng";
    const Frame before = run.Dump("belt");
    ASSERT_TRUE(before.Valid());

    const struct {
        const char* held;
        const char* dropped;
    } refused[] = {{"held-slot", "slot"}, {"held-row", "row"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.dropped);
        const Census held = run.State(r.held);
        EXPECT_EQ(held.Hold("drag"), 1) << "the potion on the pointer";
        EXPECT_EQ(held.holds.at("dragfrom"), "Win34Window");
        const Census dropped = run.State(r.dropped);
        EXPECT_EQ(dropped.Hold("drag"), 0);
        EXPECT_EQ(dropped.holds.at("dragfrom"), "-") << "the drag is over";
        const Frame after = run.Dump(r.dropped);
        ASSERT_TRUE(after.Valid());
        EXPECT_EQ(Changed(before, after, kZhaoFengsBelt), 0) << "Zhao Feng keeps his potion";
        EXPECT_EQ(Changed(before, after, kConvoysBelt), 0) << "the convoy took nothing";
    }

    const Census taken = run.State("taken");
    EXPECT_EQ(taken.holds.at("dragfrom"), "-");
    const Frame after = run.Dump("taken");
    ASSERT_TRUE(after.Valid());
    EXPECT_GT(Changed(before, after, kZhaoFengsBelt), 200) << "the potion left Zhao Feng";
    EXPECT_GT(Changed(before, after, kLuMinsBelt), 200) << "and went to Lu Min";
}

} // namespace
