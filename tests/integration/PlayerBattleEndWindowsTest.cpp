// What a battle opened goes with it: a person leaves a battle by the game menu with a save screen
// standing that Ctrl+S opened, and the next battle, a new stage or a game loaded from the main
// menu, starts without it; there the game menu's SAVE and LOAD open their screens again. A battle
// won with a window open, or replaced by a game loaded with Ctrl+L, leaves none of its windows.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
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

// Into the stage list's second battle, the speeches clicked away; the third slot saved by Ctrl+S;
// the windows standing then are the battle's own.
const char kIntoBattle[] = "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 107,348;"
                           "50:click 100,560;await mode=1;30:click 400,60;60:click 400,60;90:click 400,60;"
                           "120:click 400,60;150:click 400,60;180:click 400,60;200:key ctrl+83;"
                           "230:click 400,165;250:click 490,568;270:dump @OUT@/base.bmp";
// Won through the code line (F9, the word, Enter): the record screen follows.
const char kWin[] = "340:key 120;350:text skyvane;360:key 13;await mode=0;30:dump @OUT@/after.bmp;40:close";
// Ctrl+L, the third slot, OK; P once the loaded game stands paused.
const char kLoad[] =
    "340:key ctrl+76;370:click 400,165;400:click 490,568;440:text p;470:dump @OUT@/after.bmp;"
    "480:close";

struct Case {
    const char* name;
    const char* open; // steps from frame 280 on
    const char* end;
    const char* first; // the window in front while it is open
};

TEST(PlayerBattleEndWindows, ABattleWonOrReplacedByALoadLeavesNoneOfItsWindows) {
    const Case cases[] = {
        {"save-won", "280:key ctrl+83", kWin, "SaveLoadScreen"},
        // Q, then CONVOY: the player's keep's transport window.
        {"convoy-won", "280:text q;300:click 614,430", kWin, "Win23Window"},
        // F5, then SOUND: the menu hidden under its sound settings.
        {"sound-won", "280:key 116;300:click 400,301", kWin, "Win40Window"},
        {"overview-loaded", "280:key 118", kLoad, "Win37Window"},
        // Q, then a right click on the first row of the keep's troops: Wen Li's equipment page.
        {"equipment-loaded", "280:text q;300:rclick 49,381", kLoad, "Win07Window"},
    };
    std::vector<std::future<player::Run>> runs;
    for (const Case& c : cases)
        runs.push_back(std::async(std::launch::async, [c] {
            return PlaySteps(
                std::string("battle-end-") + c.name,
                [&c](const std::filesystem::path& out) {
                    std::string steps =
                        std::string(kIntoBattle) + ";" + c.open + ";330:dump @OUT@/open.bmp;" + c.end;
                    for (size_t at; (at = steps.find("@OUT@")) != std::string::npos;)
                        steps.replace(at, 5, out.string());
                    return steps;
                },
                3000, 500);
        }));
    for (size_t i = 0; i < runs.size(); ++i) {
        const player::Run r = runs[i].get();
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Census base = r.State("base"), open = r.State("open"), after = r.State("after");
        ASSERT_FALSE(open.windows.empty());
        EXPECT_EQ(open.windows.front(), c.first) << Joined(open.windows);
        if (c.end == kWin)
            EXPECT_EQ(Joined(after.windows), "BattleRecordScreen ");
        else
            EXPECT_EQ(Joined(after.windows), Joined(base.windows))
                << "the loaded game has the fresh battle's windows";
    }
}

} // namespace
