// A new player walks through every screen of the front end and back out of it by clicks alone:
// each screen he opens shows itself, not the one he left, and each way back shows the screen he
// came from again.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

using namespace player;

constexpr int kWidth = 800, kHeight = 600;

// Share of the picture that differs between two frames, in per mille.
int ChangedPerMille(const Frame& a, const Frame& b) {
    return int(int64_t(Changed(a, b, 0, 0, kWidth, kHeight)) * 1000 / (kWidth * kHeight));
}

TEST(PlayerFrontEndWalk, EveryScreenOpensOverTheLastAndEveryWayBackShowsWhereItLeads) {
    const int base = 30000 + int(getpid() % 900) * 3;
    const std::string lan = "KARDOL_LOBBY_HOST= " + LoopbackLan(base);
    const player::Run run = Play("front_end_walk", 4000, 120, lan);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Each step: the screen left, the screen opened. A screen opened over another must change most
    // of the picture; a way back must give the picture it leads to again, all but the pointer.
    struct Step {
        const char* from;
        const char* to;
        bool back; // to is a screen seen before: `seen` is its first dump
        const char* seen;
    };
    const Step steps[] = {
        {"menu", "single", false, nullptr},
        {"single", "menu_from_single", true, "menu"},
        {"menu_from_single", "stage_list", false, nullptr},
        {"stage_list", "single_from_list", true, "single"},
        {"single_from_list", "hero", false, nullptr},
        {"hero", "single_from_hero", true, "single"},
        {"single_from_hero", "load", false, nullptr},
        {"load", "menu_from_load", true, "menu"},
        {"menu_from_load", "credits", false, nullptr},
        {"credits", "menu_from_credits", true, "menu"},
        {"menu_from_credits", "network", false, nullptr},
        {"network", "rooms", false, nullptr},
        {"rooms", "network_from_rooms", true, "network"},
        {"network_from_rooms", "menu_from_network", true, "menu"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.from) + " -> " + s.to);
        const Frame from = run.Dump(s.from), to = run.Dump(s.to);
        ASSERT_TRUE(from.Valid());
        ASSERT_TRUE(to.Valid());
        if (s.back) {
            const Frame seen = run.Dump(s.seen);
            EXPECT_LE(ChangedPerMille(seen, to), 2) << "not the picture of " << s.seen;
        } else {
            // The single-play screen keeps the menu's backdrop; everything else of the screen changes.
            EXPECT_GE(ChangedPerMille(from, to), 20) << "the new screen is not shown";
        }
    }
    // Where the game says it is: the main menu after every way back to it, elsewhere not (the load
    // screen and the credits lie over the menu).
    for (const char* menu :
         {"menu", "menu_from_single", "menu_from_load", "menu_from_credits", "menu_from_network"})
        EXPECT_EQ(run.State(menu).scene, 0) << menu;
    for (const char* screen : {"single", "stage_list", "hero", "network", "rooms"})
        EXPECT_NE(run.State(screen).scene, 0) << screen;
    // Every menu button is there again at the end.
    EXPECT_GT(run.Dump("menu_from_network").Count(290, 340, 510, 580, kButton), 5 * 4000);
}

} // namespace
