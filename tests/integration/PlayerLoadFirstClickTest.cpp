// A person loads a saved game with Ctrl+L, presses P and clicks his keep's yard: the first click
// opens the keep's panel. So also when the battle he loaded over had stopped taking clicks on the
// map (a save made over the keep's BUILD window leaves it so): the loaded game is not. And so when
// he pressed Ctrl+L over the game menu: the load closes the menu, which held the map while it stood.
#include "DumpReads.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

TEST(PlayerLoadFirstClick, TheFirstClickOnTheKeepAfterALoadOpensIt) {
    const player::Run run = Play("load_first_click", 1400, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"plain", "deaf", "reloaded", "menu", "over-menu"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }
    EXPECT_FALSE(Shows(run.State("deaf"), "Win13Window")) << "the save over BUILD left the keep's panel";
    EXPECT_TRUE(Shows(run.State("menu"), "Win26Window")) << "F5 opened the game menu";
    EXPECT_FALSE(Shows(run.State("over-menu"), "Win26Window")) << "the game menu outlived the load";
    for (const char* name : {"plain", "reloaded", "over-menu"})
        EXPECT_TRUE(Shows(run.State(name), "Win13Window"))
            << name << ": the click on the yard opened nothing";
}

} // namespace
