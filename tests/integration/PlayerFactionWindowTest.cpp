// The faction window of a room, as its host meets it: a right press on it closes it.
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

} // namespace
