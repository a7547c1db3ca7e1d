// A new player opens every window of a battle and closes it again by clicks alone: each window shows
// while it is open, and once it is closed the battle's picture stands where it stood, with nothing
// of the window left behind.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

// The windows' places on the 800 x 600 picture.
constexpr Box kGameMenu{300, 130, 500, 450};
constexpr Box kSound{150, 150, 650, 450};
constexpr Box kOverview{10, 30, 790, 330};
constexpr Box kSlots{30, 30, 770, 540};

int Faces(const Frame& f, const Box& b) {
    return f.Count(b, kButton);
}

TEST(PlayerBattleWalk, EveryWindowShowsWhileOpenAndLeavesNothingBehindOnceClosed) {
    const player::Run run = Play("battle_walk", 4000, 150);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Each window dumped open, and the dump after its way out: the box it covered, and whether the
    // way out leads back to the game menu (its buttons show) or to the battle (no button face there).
    struct Step {
        const char* open;
        const char* closed;
        Box box;
        bool backToMenu;
    };
    const Step steps[] = {
        {"menu", "map_from_menu", kGameMenu, false},
        {"save", "menu_from_save", kSlots, true},
        {"load", "menu_from_load", kSlots, true},
        {"sound", "map_from_sound", kSound, false},
        {"overview", "map_from_overview", kOverview, false},
    };
    const Frame map = run.Dump("map");
    ASSERT_TRUE(map.Valid());
    const int mapFaces = Faces(map, kSlots);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.open) + " -> " + s.closed);
        const Frame open = run.Dump(s.open), closed = run.Dump(s.closed);
        ASSERT_TRUE(open.Valid());
        ASSERT_TRUE(closed.Valid());
        EXPECT_GT(Faces(open, s.box), Faces(map, s.box) + 2000) << "the window does not show";
        if (s.backToMenu) {
            // The game menu again, and nothing of the closed window outside it.
            EXPECT_GT(Faces(closed, kGameMenu), Faces(map, kGameMenu) + 2000);
            EXPECT_LE(Faces(closed, kSlots) - Faces(closed, kGameMenu), mapFaces + 200);
        } else {
            EXPECT_LE(Faces(closed, s.box), Faces(map, s.box) + 200) << "the window is left behind";
        }
        EXPECT_EQ(run.State(s.open).mode, 1);
        EXPECT_EQ(run.State(s.closed).mode, 1);
    }
    // BACK TO GAME closes the menu as RETURN does.
    EXPECT_LE(Faces(run.Dump("map_from_back_to_game"), kGameMenu), Faces(map, kGameMenu) + 200);
    // LEAVE GAME asks first, then the main menu stands with nothing of the battle over it.
    EXPECT_EQ(run.State("leave").mode, 1);
    EXPECT_EQ(run.State("main").mode, 0);
    EXPECT_EQ(run.State("main").scene, 0);
    EXPECT_GT(run.Dump("main").Count(290, 340, 510, 580, kButton), 5 * 4000);
}

} // namespace
