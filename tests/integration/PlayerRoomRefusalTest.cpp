// A room whose host approves each guest, as a player meets it when the host says no: the guest is
// told the host refused him and is back in the lobby, free to choose again; the host stays in his
// room, which counts him alone.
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

TEST(PlayerRoomRefusal, AGuestTheHostRefusesIsToldSoAndLeftInTheLobby) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "room_refusal";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 38500 + int(getpid() % 300) * 3;
    // The host: NEW ROOM with approval, CREATE, then REFUSE for the guest who asks; his room once
    // the guest has gone.
    const std::string host = NewRoom(kApproval) +
                             ";await net=91;500ms:click 470,328;await net=33;2500ms:dump " + out +
                             "/host.bmp;2800ms:close";
    // The guest: the room's row, the answer, the lobby again.
    const std::string guest = kJoinListedRoom + ";await net=82;1:dump " + out + "/refused.bmp;2500ms:dump " +
                              out + "/late.bmp;await net=11;500ms:dump " + out + "/lobby.bmp;800ms:close";
    const auto [hostExit, guestExit] = RunSideBySide(root, base, {"HOSTPC", "127.0.0.1", host, "", 150},
                                                     {"GUESTPC", "127.0.0.2", guest, "", 150});
    EXPECT_EQ(guestExit, 0) << "the guest never heard";
    EXPECT_EQ(hostExit, 0) << "the host was never asked";

    EXPECT_NE(StationFile(root, "GUESTPC", "game/Error.lst").find("Server Reject"), std::string::npos)
        << "the host's answer was a refusal";
    // "場長不同意您的加入。", ten glyphs, from the answer to the end of the wait that follows it.
    for (const char* name : {"refused", "late"}) {
        const Frame shot(root / (std::string(name) + ".bmp"));
        const Census state(root / (std::string(name) + ".bmp.txt"));
        ASSERT_TRUE(shot.Valid()) << name;
        EXPECT_TRUE(Shows(state, "LobbyStatusPanel")) << name;
        EXPECT_GT(StatusWidth(shot), 110) << name;
        EXPECT_LT(StatusWidth(shot), 170) << name;
    }
    const Census lobby(root / "lobby.bmp.txt");
    EXPECT_TRUE(Shows(lobby, "Win206Window")) << "back in the lobby";
    EXPECT_FALSE(Shows(lobby, "Win209Window")) << "not in the room";

    const Census hostRoom(root / "host.bmp.txt");
    EXPECT_EQ(hostRoom.mode, 0);
    EXPECT_TRUE(Shows(hostRoom, "Win209Window")) << "the host keeps his room";
    EXPECT_FALSE(Shows(hostRoom, "Win211Window")) << "the question is gone";
}

} // namespace
