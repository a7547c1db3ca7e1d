// A person puts the general he has just clicked into hot-key group 1 with Ctrl+1 typed quickly, so
// that the Ctrl's release reaches the game in the same breath as the key: the group is made, not
// group 1 selected.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace player;

constexpr int kGeneral = 101;

bool Holds(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(PlayerHotKeyGroup, CtrlOneRightAfterAClickGroupsTheClickedGeneral) {
    const player::Run run = Play("hot_key_group", 3000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Census grouped = run.State("grouped");
    ASSERT_EQ(grouped.mode, 1);
    ASSERT_TRUE(Holds(grouped.selected, kGeneral)) << "the click picks the general";
    ASSERT_EQ(grouped.groups.count(0), 1u) << "Ctrl+1 made no group 1";
    EXPECT_EQ(grouped.groups.at(0), std::vector<int>{kGeneral});
}

// Tab with a group picked and no troop's equipment open steps to the next group in use, past the
// empty ones and round from the last key to the first.
TEST(PlayerHotKeyGroup, TabStepsToTheNextGroupInUse) {
    constexpr int kOther = 100;
    const player::Run run = Play("hot_key_next_group", 3000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Census second = run.State("second");
    ASSERT_EQ(second.mode, 1);
    ASSERT_EQ(second.groups.count(0), 1u) << "Ctrl+1 made no group 1";
    ASSERT_EQ(second.groups.at(0), std::vector<int>{kGeneral});
    ASSERT_EQ(second.groups.count(1), 1u) << "Ctrl+2 made no group 2";
    ASSERT_EQ(second.groups.at(1), std::vector<int>{kOther}) << "the general clicked alone left group 2";
    ASSERT_EQ(second.currentGroup, 1) << "the key 2 picks group 2";
    ASSERT_EQ(second.selected, std::vector<int>{kOther});

    const Census tabbed = run.State("tabbed");
    EXPECT_EQ(tabbed.currentGroup, 0) << "Tab goes on from group 2 round to group 1";
    EXPECT_EQ(tabbed.selected, std::vector<int>{kGeneral});
    EXPECT_EQ(tabbed.groups, second.groups) << "stepping alters no group";
}

// Ctrl + digit on a key already in use empties that group first: the selection takes the key over
// alone, and the group it came from, now empty, is no longer in use.
TEST(PlayerHotKeyGroup, CtrlDigitOnAKeyInUseHandsItToTheSelectionAlone) {
    constexpr int kOther = 100;
    const player::Run run = Play("hot_key_next_group", 3000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Census taken = run.State("taken_over");
    ASSERT_EQ(taken.mode, 1);
    ASSERT_EQ(taken.selected, std::vector<int>{kOther}) << "the key 2 picks group 2's troop";
    ASSERT_EQ(taken.groups.count(0), 1u) << "Ctrl+1 made no group 1";
    EXPECT_EQ(taken.groups.at(0), std::vector<int>{kOther}) << "Lu Min left group 1 when its key was taken";
    EXPECT_EQ(taken.groups.count(1), 0u) << "group 2, left empty, is still in use";
    EXPECT_EQ(taken.currentGroup, 0);
}

} // namespace
