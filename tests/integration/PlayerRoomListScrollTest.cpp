// A person in the lobby meets more rooms than the list has rows: he grabs the rooms' scroll bar by its
// thumb and drags it down, then back up. The list follows the drag, and the thumb stands where he
// dragged it, so that he can grab it there again.
#include "PlayerRun.h"
#include "tests/net/LobbyTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace {

using namespace player;

constexpr int kRooms = 20;
// The rooms' bar: its track, and a column through its thumb.
constexpr int kTrackTop = 66, kTrackBottom = 416, kThumbColumn = 548;
constexpr Rgb kThumb{90, 154, 165};
// The wells of a room row's six columns (map .. note): left and right.
constexpr int kWells[6][2] = {{100, 210}, {212, 252}, {254, 294}, {296, 336}, {338, 438}, {440, 536}};
constexpr int kRowPitch = 29, kFirstWell = 73, kWellHeight = 20;

// The thumb's top on the screen, -1 when none is drawn.
int ThumbTop(const Frame& f) {
    for (int y = kTrackTop; y < kTrackBottom; ++y)
        if (f.At(kThumbColumn, y) == kThumb) return y;
    return -1;
}

// Pixels that differ between row `a` of one frame and row `b` of another.
int RowDifference(const Frame& fa, int a, const Frame& fb, int b) {
    int n = 0;
    for (int dy = 0; dy < kWellHeight; ++dy)
        for (const auto& well : kWells)
            for (int x = well[0]; x < well[1]; ++x)
                n +=
                    !(fa.At(x, kFirstWell + a * kRowPitch + dy) == fb.At(x, kFirstWell + b * kRowPitch + dy));
    return n;
}

TEST(PlayerRoomListScroll, TheThumbDraggedDownAndUpScrollsTheRoomsAndStandsWhereItWasDragged) {
    LobbyTestServer server;
    ASSERT_TRUE(server.Open());
    server.loginCodes["KIM"] = lobby::kLoginAccepted;
    for (int n = 0; n < kRooms; ++n) {
        lobby::RoomRecord r;
        r.SetKind(lobby::KindRoom);
        r.SetName("ROOM" + std::to_string(10 + n));
        r.SetPlayerCount(1);
        r.SetMaxPlayers(4);
        r.SetStatus(lobby::kStatusOpen);
        // Each room's own host: rooms of one host are one room.
        r.SetHost({0x7F000014u + uint32_t(n), 0});
        server.rooms.push_back(r);
    }
    const std::string env = "KARDOL_LOOPBACK_ONLY=1 KARDOL_LOBBY_HOST=127.0.0.1 KARDOL_LOBBY_PORT=" +
                            std::to_string(server.Port());
    // Logged in, with every room listed: the thumb grabbed near its top and dragged down in two
    // moves, then to below the track and let go; grabbed again where it then stands and dragged up
    // above the track.
    const auto steps = [](const std::filesystem::path& out) {
        const std::string o = out.string();
        return "await scene=0;300ms:click 400,410;await net=71;300ms:click 290,340;await net=111;"
               "600ms:click 450,251;800ms:text KIM;1000ms:click 450,291;1200ms:text SECRET;"
               "1500ms:click 330,358;await net=11;await rooms=" +
               std::to_string(kRooms) + ";30:dump " + o + "/listed.bmp;40:press 550,100;50:move 550,140;" +
               "60:move 550,170;70:dump " + o + "/dragging.bmp;80:move 550,470;90:release 550,470;100:dump " +
               o + "/dragged.bmp;110:press 550,300;120:move 550,30;130:release 550,30;140:dump " + o +
               "/back.bmp;150:close";
    };
    auto run = std::async(std::launch::async, [&] {
        return PlaySteps("room_list_scroll", steps, 8000, 150, env, {}, AtClose::JustClose);
    });
    while (run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        server.Poll();
    const player::Run r = run.get();
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const Frame listed = r.Dump("listed");
    ASSERT_TRUE(listed.Valid());
    // 20 rooms in 12 rows on a 350-pixel track: a thumb of 210 pixels, 8 positions over 140 pixels.
    // Dragged 40 then 30 pixels the list stands at 3 (the second move makes one unit, 30 pixels
    // being short of two); dragged past the end at 8; dragged up past the start at 0.
    const struct {
        const char* dump;
        int position;
    } cases[] = {{"listed", 0}, {"dragging", 3}, {"dragged", 8}, {"back", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        const Frame f = r.Dump(c.dump);
        ASSERT_TRUE(f.Valid());
        EXPECT_EQ(ThumbTop(f), kTrackTop + c.position * 140 / 8) << "the thumb is not where the list stands";
        // The first row shows the room that stood at row `position` when the list was at its start.
        EXPECT_EQ(RowDifference(f, 0, listed, c.position), 0) << "the list did not follow the thumb";
        EXPECT_GT(RowDifference(f, 0, listed, c.position + 1), 10);
    }
}

} // namespace
