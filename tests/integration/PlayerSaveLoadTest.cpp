// A person saves a battle from the game menu, leaves for the main menu and loads the slot there:
// the slot is written, listed by the load screen, and the loaded world holds the same troops.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace player;

// Pixels that differ between two boxes of one frame of the same size.
int Differing(const Frame& f, int x0, int y0, int x1, int y1, int dy) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(f.At(x, y) == f.At(x, y + dy))) ++n;
    return n;
}

TEST(PlayerSaveLoad, TheSlotSavedFromTheGameMenuLoadsFromTheMainMenuWithTheSameTroops) {
    const player::Run run = Play("save_load", 3000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The game menu holds the clock while the save screen is chosen from it; the slot's row
    // shows the stage once it is picked, and OK writes the set and goes back to the battle.
    const Census saving = run.State("saving");
    EXPECT_EQ(saving.mode, 1);
    EXPECT_EQ(saving.running, 0);
    EXPECT_GT(Differing(run.Dump("slot"), 60, 152, 740, 178, 28), 100) << "the picked slot's labels";
    EXPECT_EQ(run.State("saved").mode, 1);
    const std::filesystem::path save = run.folder.parent_path() / "game" / "Save";
    for (const char* file : {"dynasty3.age", "dynasty3.spr", "dynasty3.evt"})
        EXPECT_GT(std::filesystem::exists(save / file) ? std::filesystem::file_size(save / file) : 0u, 0u)
            << file;

    // The main menu's LOAD GAME lists the slot; OK brings the saved battle back.
    const Census load = run.State("load");
    EXPECT_EQ(load.mode, 0);
    EXPECT_GT(Differing(run.Dump("load"), 60, 152, 740, 178, 28), 100) << "the saved slot is listed";
    const Census loaded = run.State("loaded");
    EXPECT_EQ(loaded.mode, 1);
    ASSERT_FALSE(saving.Roster().empty());
    EXPECT_EQ(loaded.Roster(), saving.Roster());
}

} // namespace
