// A person clicks a stage button of the stage list as soon as the list shows, then START: the list
// shows that stage at once (its button pressed, its map) and START opens the stage it shows.
#include "DumpReads.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

constexpr Box kPreview{10, 9, 410, 309};
constexpr Box kFirstStage{12, 332, 68, 364}, kFourthStage{214, 332, 270, 364};

TEST(PlayerStageListClick, AClickAsTheListShowsIsTakenAndStartOpensTheStageShown) {
    const player::Run run = Play("stage_list_click", 900, 180);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame list = run.Dump("list"), clicked = run.Dump("clicked");
    ASSERT_TRUE(list.Valid() && clicked.Valid());
    EXPECT_EQ(run.State("clicked").scene, 3) << "still the stage list";

    EXPECT_GT(Changed(list, clicked, kFourthStage), 500) << "the fourth button pressed";
    EXPECT_GT(Changed(list, clicked, kFirstStage), 500) << "the first let go";
    EXPECT_GT(Changed(list, clicked, kPreview), 2000) << "the fourth stage's map";

    // The fourth stage: blue's captain is the third unit in the field.
    const Census battle = run.State("battle");
    ASSERT_EQ(battle.mode, 1);
    const auto captain = battle.Troop(103);
    ASSERT_FALSE(captain.empty());
    EXPECT_EQ(captain.at("owner"), "2");
}

} // namespace
