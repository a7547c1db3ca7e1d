// A person who picks blue, the second kingdom of the stage list's first stage, plays a battle that
// blue must win: days after the briefing it still runs, with no result, where blue's own castles
// once counted as taken and won it on the first day.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

TEST(PlayerBlueSide, TheBattleGoesOnPastTheBriefingUntilBlueWinsIt) {
    const player::Run run = Play("blue_side", 2500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* when : {"first_days", "battle"}) {
        SCOPED_TRACE(when);
        const Census battle = run.State(when);
        EXPECT_EQ(battle.mode, 1) << "still in the battle";
        EXPECT_EQ(battle.result, -1) << "no battle has ended";
    }
    ASSERT_TRUE(run.Dump("battle").Valid());
}

} // namespace
