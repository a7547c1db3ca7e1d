// The program closed from the battle with each side window open, by the window's close request and
// by the game menu's QUIT: the sanitizer build finds no leak and the run ends with 0. Each run first
// dumps the frame with its window open, so the test knows the window was there when it closed. The
// chat settings, which only a network battle has, are closed the same way in process (test_windows).
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using namespace player;

// From the main menu into the second stage of the stage list, the opening speeches clicked away
// on open ground above the keep (a click on the keep would open its panels).
const char kIntoBattle[] = "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 107,348;"
                           "50:click 100,560;await mode=1;30:click 400,60;40:click 400,60;50:click 400,60;"
                           "60:click 400,60;70:click 400,60;80:click 400,60";

struct Area {
    int x0, y0, x1, y1;
};

struct Case {
    const char* name;
    const char* open;  // steps from frame 220 on that open the window
    Area window;       // where it is drawn
    const char* close; // the steps that end the program, from frame 260 on
};

// Pixels of the area that differ between two frames.
int Differing(const Frame& a, const Frame& b, Area r) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            n += !(a.At(x, y) == b.At(x, y));
    return n;
}

TEST(BattleWindowsShutdown, ClosingWithEachSideWindowOpenLeaksNothing) {
    const char* request = "260:close";
    // MENU's QUIT and its YES.
    const char* quit = "260:click 400,421;280:click 325,346";
    const Case cases[] = {
        {"none", "", {0, 0, 800, 600}, request},
        // Lu Min below the keep before his band sets off: the troop panel at the left.
        {"unit", "100:click 478,385", {0, 330, 300, 555}, request},
        // Q: the player's marked city, its troops at the left and its command panel at the right.
        {"city", "220:text q", {500, 330, 800, 555}, request},
        {"overview", "220:key 118", {20, 90, 780, 420}, request},
        {"diplomacy", "220:key 119", {20, 80, 780, 470}, request},
        {"menu", "220:key 116", {300, 130, 500, 450}, request},
        {"menu-quit", "220:key 116", {300, 130, 500, 450}, quit},
    };
    std::vector<std::future<player::Run>> runs;
    for (const Case& c : cases) {
        const std::string name = std::string("shutdown-") + c.name;
        runs.push_back(std::async(std::launch::async, [name, c] {
            return PlaySteps(
                name,
                [&c](const std::filesystem::path& out) {
                    return std::string(kIntoBattle) + (c.open[0] ? ";" : "") + c.open + ";250:dump " +
                           (out / "open.bmp").string() + ";" + c.close;
                },
                3000, 400);
        }));
        if (runs.size() % 2 == 0) runs[runs.size() - 2].wait();
    }
    std::vector<player::Run> done;
    for (auto& r : runs)
        done.push_back(r.get());
    const Frame plain = done[0].Dump("open");
    ASSERT_TRUE(plain.Valid());
    for (size_t i = 0; i < done.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const player::Run& r = done[i];
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("LeakSanitizer"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
        const Frame open = r.Dump("open");
        ASSERT_TRUE(open.Valid());
        if (i == 0) continue;
        const Area a = cases[i].window;
        EXPECT_GT(Differing(open, plain, a), (a.x1 - a.x0) * (a.y1 - a.y0) / 3) << "the window was open";
    }
}

} // namespace
