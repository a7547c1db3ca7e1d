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

} // namespace
