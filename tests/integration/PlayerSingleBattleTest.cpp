// A person starts a battle from the stage list, picks a general where he is drawn, sends him off
// with a right click, opens the game menu and leaves for the main menu: clicks only, each screen
// checked by its pixels and the world by the census beside each dump.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace player;

TEST(PlayerSingleBattle, StartsFromTheListOrdersAGeneralAndLeavesThroughTheGameMenu) {
    const player::Run run = Play("single_battle", 3000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The stage list: its START and the stage buttons are drawn.
    const Census list = run.State("list");
    EXPECT_EQ(list.mode, 0);
    EXPECT_EQ(list.scene, 3);
    const Frame listFrame = run.Dump("list");
    ASSERT_TRUE(listFrame.Valid());
    EXPECT_GT(listFrame.Count(30, 545, 170, 576, kCaption), 20) << "START";

    // The battle: nothing selected, the small empty unit panel; a click on the general picks him and
    // the troop panel opens over the map's left side, framed in gold to its right edge.
    const Census before = run.State("before");
    EXPECT_EQ(before.mode, 1);
    EXPECT_TRUE(before.selected.empty());
    const Census picked = run.State("picked");
    ASSERT_EQ(picked.selected.size(), 1u);
    const int general = picked.selected[0];
    const auto mine = picked.Troop(general);
    EXPECT_EQ(mine.at("owner"), "1") << "one of the player's red generals";
    EXPECT_LT(run.Dump("before").Count(294, 340, 300, 550, kGoldFrame), 20);
    EXPECT_GT(run.Dump("picked").Count(294, 340, 300, 550, kGoldFrame), 150);

    // The right click well below him: he walked down the map, the column he stood in kept.
    const Census moved = run.State("moved");
    const auto there = moved.Troop(general);
    ASSERT_FALSE(there.empty());
    const std::string from = mine.at("cell"), to = there.at("cell");
    const int fromX = std::atoi(from.c_str()), fromY = std::atoi(from.c_str() + from.find(',') + 1);
    const int toX = std::atoi(to.c_str()), toY = std::atoi(to.c_str() + to.find(',') + 1);
    EXPECT_GE(toY, fromY + 4) << from << " -> " << to;
    EXPECT_LE(std::abs(toX - fromX), 2) << from << " -> " << to;

    // MENU opens the game menu over the map and holds the battle clock; LEAVE GAME asks first.
    const Census menu = run.State("menu");
    EXPECT_EQ(menu.mode, 1);
    EXPECT_EQ(menu.running, 0);
    const Frame menuFrame = run.Dump("menu");
    EXPECT_GT(menuFrame.Count(320, 164, 480, 450, kButton), 20000) << "seven buttons";
    EXPECT_LT(run.Dump("moved").Count(320, 164, 480, 450, kButton), 2000);
    const Frame leave = run.Dump("leave");
    EXPECT_GT(leave.Count(270, 330, 380, 362, kCaption), 10) << "YES";
    EXPECT_LT(leave.Count(320, 164, 480, 320, kButton), 2000) << "the menu gave way to the question";

    // YES: the main menu, drawn whole.
    const Census main = run.State("main");
    EXPECT_EQ(main.mode, 0);
    EXPECT_EQ(main.scene, 0);
    const Frame mainFrame = run.Dump("main");
    EXPECT_GT(mainFrame.Count(300, 345, 500, 575, kCaption), 100) << "the menu's buttons";
    EXPECT_EQ(mainFrame.Count(0, 0, 800, 600, kButton), run.Dump("last").Count(0, 0, 800, 600, kButton))
        << "the last frame is the main menu's";
}

} // namespace
