// A room as its host meets it: a right press on its faction window closes it, and the arrows of its
// list of maps scroll the list a row at a time, no further back than its head.
#include "LoopbackStation.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

namespace {

using namespace player;
namespace fs = std::filesystem;

const std::string kFront = "await scene=0;300ms:click 400,410;await net=71;300ms:click 400,340;await net=11";

bool Shows(const Census& c, const char* window) {
    return std::find(c.windows.begin(), c.windows.end(), window) != c.windows.end();
}

TEST(PlayerFactionWindow, ARightPressOnItClosesIt) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "faction_window";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 39400 + int(getpid() % 200) * 3;
    // NEW ROOM, CREATE; the faction button, a right press on the window beside its rows; then READY.
    const std::string host = kFront + ";300ms:click 520,565;await net=21;800ms:click 320,410;await net=33" +
                             ";1500ms:click 275,61;await net=101;500ms:dump " + out +
                             "/open.bmp;800ms:rclick 535,300" + ";await net=33;300ms:dump " + out +
                             "/closed.bmp;600ms:close";
    EXPECT_EQ(RunStation(root, base, {"HOSTPC", "127.0.0.1", host, ""}, 150), 0) << "the window stayed";

    const Census open(root / "open.bmp.txt"), closed(root / "closed.bmp.txt");
    EXPECT_TRUE(Shows(open, "Win213Window"));
    EXPECT_FALSE(Shows(closed, "Win213Window")) << "the right press closed the faction window";
    EXPECT_TRUE(Shows(closed, "Win209Window")) << "back in the room";
}

// The first rows of the room's list of maps, above where the room's hint stands at its opening.
bool SameMapRows(const Frame& a, const Frame& b) {
    for (int y = 50; y < 215; ++y)
        for (int x = 440; x < 740; ++x)
            if (const Rgb p = a.At(x, y), q = b.At(x, y); p.r != q.r || p.g != q.g || p.b != q.b)
                return false;
    return true;
}

// The scroll bar between the list's two arrows, below where the pointer rests on the upper one.
bool SameBar(const Frame& a, const Frame& b) {
    for (int y = 70; y < 275; ++y)
        for (int x = 760; x < 778; ++x)
            if (const Rgb p = a.At(x, y), q = b.At(x, y); p.r != q.r || p.g != q.g || p.b != q.b)
                return false;
    return true;
}

TEST(PlayerFactionWindow, TheArrowsOfTheRoomsMapListScrollItARowAtATime) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "room_map_list";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 39400 + int(getpid() % 200) * 3 + 600;
    // NEW ROOM, CREATE; the list's down arrow, then its up arrow twice.
    const std::string host = kFront + ";300ms:click 520,565;await net=21;800ms:click 320,410;await net=33" +
                             ";1500ms:dump " + out + "/head.bmp;1800ms:click 769,291;2600ms:dump " + out +
                             "/down.bmp;2900ms:click 769,40;3700ms:dump " + out +
                             "/up.bmp;4000ms:click 769,40" + ";4800ms:dump " + out +
                             "/again.bmp;5100ms:close";
    ASSERT_EQ(RunStation(root, base, {"HOSTPC", "127.0.0.1", host, ""}, 150), 0);
    const Frame head(root / "head.bmp"), down(root / "down.bmp"), up(root / "up.bmp"),
        again(root / "again.bmp");
    for (const Frame* f : {&head, &down, &up, &again})
        ASSERT_TRUE(f->Valid());
    EXPECT_FALSE(SameMapRows(head, down)) << "the down arrow moved the list";
    EXPECT_FALSE(SameBar(head, down)) << "and the bar beside it";
    EXPECT_TRUE(SameBar(head, up));
    EXPECT_TRUE(SameMapRows(head, up)) << "the up arrow brought its head back";
    EXPECT_TRUE(SameMapRows(head, again)) << "no further than its head";
}

} // namespace
