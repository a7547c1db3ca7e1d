// What a battle opened goes with it: a person leaves a battle by the game menu with a save screen
// standing that Ctrl+S opened, and the next battle, a new stage or a game loaded from the main
// menu, starts without it; there the game menu's SAVE and LOAD open their screens again.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace player;

// The save and load screens' dark ground where the map's top would be; the game menu's frame.
constexpr Box kScreenTop{0, 0, 800, 90};
constexpr Rgb kScreenGround{24, 28, 57};
constexpr Box kGameMenu{300, 130, 500, 450};

bool ScreenShown(const Frame& f) {
    return f.Count(kScreenTop, kScreenGround) > 5000;
}
bool GameMenu(const Frame& f) {
    return f.Count(kGameMenu, kGoldFrame) > 1000;
}
int Screens(const Census& c) {
    return int(std::count(c.windows.begin(), c.windows.end(), "SaveLoadScreen"));
}
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += n + " ";
    return out;
}

TEST(PlayerBattleEndWindows, ASaveScreenLeftStandingGoesWithItsBattle) {
    const player::Run run = Play("leave_save_screen", 4000, 600);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"standing", "menu1", "second", "menu_save", "menu_closed", "menu2", "main_load",
                             "loaded", "menu_load", "load_cancelled"})
        ASSERT_TRUE(run.Dump(name).Valid()) << name;

    // The screen stood when the battle was left, and no screen is left on the main menu.
    EXPECT_TRUE(ScreenShown(run.Dump("standing")));
    EXPECT_EQ(Screens(run.State("standing")), 1);
    for (const char* menu : {"menu1", "menu2"})
        EXPECT_EQ(Screens(run.State(menu)), 0) << menu << ": " << Joined(run.State(menu).windows);

    // A new stage: nothing over the map and the clock runs; the menu's SAVE opens a screen, its
    // CANCEL takes it away and Esc closes the menu.
    const Frame second = run.Dump("second");
    EXPECT_FALSE(ScreenShown(second)) << "the old save screen stands over the new battle";
    EXPECT_EQ(Screens(run.State("second")), 0) << Joined(run.State("second").windows);
    EXPECT_TRUE(ScreenShown(run.Dump("menu_save"))) << "the menu's SAVE opened nothing";
    EXPECT_EQ(Screens(run.State("menu_save")), 1);
    EXPECT_FALSE(ScreenShown(run.Dump("menu_closed")));
    EXPECT_FALSE(GameMenu(run.Dump("menu_closed"))) << "Esc left the menu standing";
    EXPECT_EQ(run.State("menu_closed").running, 1);

    // The main menu's LOAD GAME opens one screen; the loaded game starts without any; after P the
    // menu's LOAD opens one, and once it is cancelled none is left.
    EXPECT_EQ(Screens(run.State("main_load")), 1) << Joined(run.State("main_load").windows);
    EXPECT_FALSE(ScreenShown(run.Dump("loaded"))) << "a save screen stands over the loaded game";
    EXPECT_EQ(Screens(run.State("loaded")), 0) << Joined(run.State("loaded").windows);
    EXPECT_TRUE(ScreenShown(run.Dump("menu_load")));
    EXPECT_EQ(Screens(run.State("menu_load")), 1) << Joined(run.State("menu_load").windows);
    EXPECT_FALSE(ScreenShown(run.Dump("load_cancelled")));
    EXPECT_EQ(Screens(run.State("load_cancelled")), 0) << Joined(run.State("load_cancelled").windows);
}

} // namespace
