// The program closed from the battle with each side window open, by the window's close request and
// by the game menu's QUIT: the sanitizer build finds no leak and the run ends with 0. Each run first
// dumps the frame with its window open, takes the census of the screen on the frame before the close
// and keeps the last frame the program showed, so the test knows the window was there when the
// program closed over it; the battle check that other scripts make before their close would put it
// away first, so these runs leave it out. The chat settings, which only a network battle has, are
// closed the same way in process (test_windows).
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    const char* shown; // its class in the census, or null
    const char* close; // the steps that end the program, from frame 260 on
    int closing;       // the frame of the step that ends it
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
        {"none", "", {0, 0, 800, 600}, nullptr, request, 260},
        // Lu Min below the keep before his band sets off: the troop panel at the left.
        {"unit", "100:click 478,385", {0, 330, 300, 555}, "Win05Window", request, 260},
        // Q: the player's marked city, its troops at the left and its command panel at the right.
        {"city", "220:text q", {500, 330, 800, 555}, "Win13Window", request, 260},
        {"overview", "220:key 118", {20, 90, 780, 420}, "Win37Window", request, 260},
        {"diplomacy", "220:key 119", {20, 80, 780, 470}, "Win41Window", request, 260},
        {"menu", "220:key 116", {300, 130, 500, 450}, "Win26Window", request, 260},
        // YES is pressed over the menu's question.
        {"menu-quit", "220:key 116", {300, 130, 500, 450}, "YesNoWindow", quit, 280},
    };
    std::vector<std::future<player::Run>> runs;
    for (const Case& c : cases) {
        const std::string name = std::string("shutdown-") + c.name;
        runs.push_back(std::async(std::launch::async, [name, c] {
            return PlaySteps(
                name,
                [&c](const std::filesystem::path& out) {
                    std::string close = c.close;
                    const std::string at = std::to_string(c.closing) + ":";
                    close.insert(close.find(at), std::to_string(c.closing - 1) + ":census " +
                                                     (out / "closing.bmp").string() + ";");
                    return std::string(kIntoBattle) + (c.open[0] ? ";" : "") + c.open + ";250:dump " +
                           (out / "open.bmp").string() + ";" + close;
                },
                3000, 400, "", {}, AtClose::JustClose);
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
        const Census closing = r.State("closing");
        EXPECT_EQ(closing.mode, 1) << "the program closed from the battle";
        if (i == 0) continue;
        const Area a = cases[i].window;
        EXPECT_GT(Differing(open, plain, a), (a.x1 - a.x0) * (a.y1 - a.y0) / 3) << "the window was open";
        EXPECT_EQ(std::count(closing.windows.begin(), closing.windows.end(), cases[i].shown), 1)
            << cases[i].shown << " stood when the program closed";
        // The last frame the program showed: the window as it was drawn, nothing put in its place
        // between the census and the close. (QUIT's question stands over the menu.)
        if (cases[i].close != request) continue;
        const Frame last = r.Dump("last");
        ASSERT_TRUE(last.Valid());
        EXPECT_LT(Differing(open, last, a), (a.x1 - a.x0) * (a.y1 - a.y0) / 10) << "the window at the close";
    }
}

} // namespace
