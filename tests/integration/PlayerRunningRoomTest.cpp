// A room on the local network whose battle has started, as a player in the lobby meets it: its row
// stands grey, and a click on it tells him the game is under way and leaves him in the lobby, with
// no try to join it. Its host, before that, was told why START did not start his room before he was
// ready.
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

// The first row of the room list, its map, seats, level, mode and room name.
constexpr Box kFirstRow{96, 72, 540, 92};

bool Grey(Rgb p) {
    return p.r > 140 && p.r < 160 && p.g > 140 && p.g < 160 && p.b > 140 && p.b < 160;
}
// The colour of an open room's row (225, 191, 135).
bool Open(Rgb p) {
    return p.r > 210 && p.g > 180 && p.g < 200 && p.b > 120 && p.b < 145;
}
int CountOf(const Frame& f, const Box& b, bool (*colour)(Rgb)) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            n += colour(f.At(x, y));
    return n;
}

TEST(PlayerRunningRoom, ARoomWhoseBattleRunsStandsGreyInTheLobbyAndAClickOnItSaysSo) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "running_room";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 37500 + int(getpid() % 300) * 3;
    // The host: NEW ROOM, CREATE, the first faction; START before READY, then READY and START. He
    // plays alone, on long enough for the lobby's player to have met his room.
    const std::string host =
        NewRoom() + ";await net=33;1500ms:click 275,61;await net=101;500ms:click 420,126;await net=33" +
        ";1000ms:click 494,460;1300ms:dump " + out + "/early.bmp;1500ms:click 608,460" +
        ";await ready=1;1000ms:click 494,460;await mode=1;250:close";
    // The player in the lobby: once a started room is listed, its row, clicked. His steps go by his
    // frames: by the clock, a busy machine's long frame took the click and the dump after it together,
    // and the picture showed the lobby before the click was answered.
    const std::string player = kLocalLobby + ";await started=1;10:dump " + out + "/listed.bmp" +
                               ";15:click 18,83;45:dump " + out + "/clicked.bmp;55:close";
    const auto [hostExit, playerExit] = RunSideBySide(root, base, {"HOSTPC", "127.0.0.1", host, ""},
                                                      {"WATCHER", "127.0.0.3", player, "", 150});
    EXPECT_EQ(playerExit, 0) << "the player never met a started room";
    EXPECT_EQ(hostExit, 0);

    // The host's START before READY: he stays in his room, told to tick READY first.
    const Frame early(root / "early.bmp");
    const Census earlyState(root / "early.bmp.txt");
    ASSERT_TRUE(early.Valid());
    EXPECT_EQ(earlyState.mode, 0);
    EXPECT_TRUE(Shows(earlyState, "Win209Window")) << "still in the room";
    EXPECT_TRUE(Shows(earlyState, "LobbyStatusPanel")) << "the status line stands";
    EXPECT_GT(StatusWidth(early), 150) << "\"請先勾選 [我準備好了]。\", a dozen glyphs";

    const Frame listed(root / "listed.bmp"), clicked(root / "clicked.bmp");
    ASSERT_TRUE(listed.Valid());
    ASSERT_TRUE(clicked.Valid());
    EXPECT_GT(CountOf(listed, kFirstRow, Grey), 300) << "the started room's row is grey";
    EXPECT_EQ(CountOf(listed, kFirstRow, Open), 0) << "nothing of it in an open room's colour";
    EXPECT_EQ(StatusWidth(listed), 0);
    // The click: "遊戲正在進行中。", eight glyphs (a failed connection would say four), in the lobby.
    const Census after(root / "clicked.bmp.txt");
    EXPECT_TRUE(Shows(after, "Win206Window")) << "still in the lobby";
    EXPECT_TRUE(Shows(after, "LobbyStatusPanel"));
    const int width = StatusWidth(clicked);
    EXPECT_GT(width, 100);
    EXPECT_LT(width, 140);
    EXPECT_EQ(StationFile(root, "WATCHER", "game/Error.lst").find("NetInitialize fail"), std::string::npos)
        << "no connection was tried";
}

} // namespace
