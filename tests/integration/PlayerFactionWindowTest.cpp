// A room as its host meets it: a right press on its faction window closes it, and the arrows of its
// list of maps scroll the list a row at a time, no further back than its head.
#include "DumpReads.h"
#include "LocalLobby.h"
#include "LoopbackStation.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

using namespace player;
namespace fs = std::filesystem;

TEST(PlayerFactionWindow, ARightPressOnItClosesIt) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "faction_window";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 39400 + int(getpid() % 200) * 3;
    // NEW ROOM, CREATE; the faction button, a right press on the window beside its rows; then READY.
    const std::string host = NewRoom() + ";await net=33;1500ms:click 275,61;await net=101;500ms:dump " + out +
                             "/open.bmp;800ms:rclick 535,300" + ";await net=33;300ms:dump " + out +
                             "/closed.bmp;600ms:close";
    EXPECT_EQ(RunStation(root, base, {"HOSTPC", "127.0.0.1", host, "", 150}), 0) << "the window stayed";

    const Census open(root / "open.bmp.txt"), closed(root / "closed.bmp.txt");
    EXPECT_TRUE(Shows(open, "Win213Window"));
    EXPECT_FALSE(Shows(closed, "Win213Window")) << "the right press closed the faction window";
    EXPECT_TRUE(Shows(closed, "Win209Window")) << "back in the room";
}

// The first rows of the room's list of maps, above where the room's hint stands at its opening.
constexpr Box kMapRows{440, 50, 740, 215};
// The scroll bar between the list's two arrows, below where the pointer rests on the upper one.
constexpr Box kBar{760, 70, 778, 275};

TEST(PlayerFactionWindow, TheArrowsOfTheRoomsMapListScrollItARowAtATime) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "room_map_list";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 39400 + int(getpid() % 200) * 3 + 600;
    // NEW ROOM, CREATE; the list's down arrow, then its up arrow twice.
    const std::string host =
        NewRoom() + ";await net=33;1500ms:dump " + out + "/head.bmp;1800ms:click 769,291;2600ms:dump " + out +
        "/down.bmp;2900ms:click 769,40;3700ms:dump " + out + "/up.bmp;4000ms:click 769,40" + ";4800ms:dump " +
        out + "/again.bmp;5100ms:close";
    ASSERT_EQ(RunStation(root, base, {"HOSTPC", "127.0.0.1", host, "", 150}), 0);
    const Frame head(root / "head.bmp"), down(root / "down.bmp"), up(root / "up.bmp"),
        again(root / "again.bmp");
    for (const Frame* f : {&head, &down, &up, &again})
        ASSERT_TRUE(f->Valid());
    EXPECT_GT(Changed(head, down, kMapRows), 0) << "the down arrow moved the list";
    EXPECT_GT(Changed(head, down, kBar), 0) << "and the bar beside it";
    EXPECT_EQ(Changed(head, up, kBar), 0);
    EXPECT_EQ(Changed(head, up, kMapRows), 0) << "the up arrow brought its head back";
    EXPECT_EQ(Changed(head, again, kMapRows), 0) << "no further than its head";
}

} // namespace
