// A modder opens the editor: the stage it starts is drawn in the editor's view.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

TEST(PlayerEditor, TheEditorsStageIsDrawnInPlaceOfTheMenu) {
    const player::Run run = Play("editor_view", 400, 200, "KARDOL_EDITOR=1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame menu = run.Dump("menu"), editor = run.Dump("editor");
    ASSERT_TRUE(menu.Valid() && editor.Valid());
    EXPECT_GT(menu.Count(350, 30, 450, 80, kButton) + menu.Count(0, 0, 800, 600, kCaption), 100)
        << "the main menu was up";
    // Above the panels the editor's view holds the map's ground, not what the menu left there.
    int same = 0, total = 0;
    for (int y = 20; y < 370; y += 5)
        for (int x = 120; x < 720; x += 5, ++total)
            if (menu.At(x, y) == editor.At(x, y)) ++same;
    EXPECT_LT(same, total / 10) << same << " of " << total << " pixels still show the menu";
    EXPECT_EQ(editor.Count(120, 20, 720, 370, kCaption), 0) << "no menu caption is left over";
}

// The editor's window is larger than the game's picture; the cursor drawn over the margin while
// the pointer passed there must not stay behind once the pointer is back over the map.
TEST(PlayerEditor, ThePointerLeavesNoCursorBehindOutsideThePicture) {
    const player::Run run = Play("editor_margin", 300, 200, "KARDOL_EDITOR=1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame back = run.Dump("back");
    ASSERT_TRUE(back.Valid());
    ASSERT_GT(back.width, 800) << "the editor's window is wider than the picture";
    int lit = 0;
    for (int y = 0; y < back.height; ++y)
        for (int x = y < 600 ? 800 : 0; x < back.width; ++x)
            if (back.At(x, y) != Rgb{}) ++lit;
    EXPECT_EQ(lit, 0) << "pixels left in the margin";
}

} // namespace
