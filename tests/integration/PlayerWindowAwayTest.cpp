// Two games on loopback meet in a battle room and play the demo battle, the computer playing every
// side, while one station's window stands behind another, as when its player answers a message or
// the two games share one desktop. Some frames into the battle the station's window goes behind
// another for 35 seconds and 600 frames of the game's own (more than the host's 30 seconds before it
// drops a silent guest, and, on a loaded machine too, more frames than a guest's host watch waits
// for without the host), then comes back. The battle went on behind the window and is still one
// battle: the guest never lost the host nor elected a new one, neither chat page tells of a player
// gone, and both stations end it on the same day with the same owners. The host's window also
// stands behind the guest's while the guest finds its room, joins and gets ready.
#include "ChatPage.h"
#include "LocalLobby.h"
#include "LoopbackStation.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <unistd.h>

namespace {

using namespace player;
namespace fs = std::filesystem;

// The general of the picker's row, then READY some frames later: the room takes one choice a frame,
// and on a loaded machine two clicks a second apart can reach it in one.
std::string Pick(int row) {
    return "await net=32;1500ms:click 505," + std::to_string(384 + 32 * row) +
           ";await net=32;60:click 340,397";
}

// NEW ROOM, the battle room type and CREATE: the room takes one choice a frame, and on a loaded
// machine the type and CREATE clicked a second apart can reach it in one, the type then lost.
const std::string kNewBattleRoom =
    kLocalLobby + ";300ms:click 520,565;await net=21;300ms:click 350,258;await net=21;60:click 320,410";

// In the battle the station's window goes behind another and comes back; its census before, while
// behind, and its frame once back.
std::string AwayInTheBattle(const fs::path& out) {
    const std::string o = out.string();
    return ";await mode=1;100:census " + o + "/before.bmp;110:focus 0;await mode=1;600:census " + o +
           "/away.bmp;35000ms:focus 1;await mode=1;60:dump " + o + "/back.bmp";
}

// The game's own notices on the battle's chat page ("< GUEST > 已離線", the host watch's lines, the
// time limit's end) are written in blue: its pixels of that blue in the page's top `rows` rows.
int NoticePixels(const Frame& f, int rows = kBattleChat.rows) {
    int n = 0;
    const int bottom = kBattleChat.top + rows * ChatPage::kRowHeight;
    for (int y = kBattleChat.top; y < bottom; ++y)
        for (int x = kBattleChat.left; x < kBattleChat.right; ++x) {
            const Rgb p = f.At(x, y);
            n += p.b > 200 && p.r > 70 && p.r < 130 && p.g > 70 && p.g < 130;
        }
    return n;
}

// The line of a station's report that starts with `head`, empty when there is none.
std::string ReportLine(const std::string& out, const std::string& head) {
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        if (out.compare(at, head.size(), head) == 0) return out.substr(at, end - at);
        at = end + 1;
    }
    return "";
}

TEST(PlayerWindowAway, AStationBehindAnotherWindowKeepsOneBattle) {
    const fs::path top = fs::path(KARDOL_BINARY_DIR) / "player" / "window_away";
    fs::remove_all(top);
    // The host ends the battle by its time limit once that many days have passed: well after the
    // player is back.
    const std::string env = "KARDOL_SEED=0 KARDOL_NET_AUTOPLAY=1 KARDOL_NET_AUTOPLAY_DAYS=15";
    const struct {
        const char* away; // the station whose window goes behind
        bool host;
    } cases[] = {{"HOSTPC", true}, {"GUEST", false}};
    // Both cases at once, each on a local network of its own.
    std::future<std::pair<int, int>> runs[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path root = top / cases[i].away;
        const int base = 40500 + int(getpid() % 11) * 9 + 3 * i;
        // The host makes the battle room, takes the first general and starts once both are ready; the
        // guest takes the room's row and the second general. The host that goes away in the battle
        // also stands behind the guest's window from its own READY until the guest's.
        std::string host = kNewBattleRoom + ";" + Pick(0);
        host += cases[i].host ? ";90:focus 0;await ready=2;0:focus 1" : ";await ready=2";
        host += ";1000ms:click 286,397;await net=102";
        std::string guest = kJoinListedRoom + ";" + Pick(1) + ";await net=102";
        (cases[i].host ? host : guest) += AwayInTheBattle(root);
        runs[i] = std::async(std::launch::async, [=] {
            return RunSideBySide(root, base, {"HOSTPC", "127.0.0.1", host, env, 840},
                                 {"GUEST", "127.0.0.2", guest, env, 840});
        });
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::string(cases[i].away) + " away");
        const fs::path root = top / cases[i].away;
        const auto [hostExit, guestExit] = runs[i].get();
        const std::string hostOut = StationFile(root, "HOSTPC", "out.txt");
        const std::string guestOut = StationFile(root, "GUEST", "out.txt");
        EXPECT_EQ(hostExit, 0) << hostOut;
        EXPECT_EQ(guestExit, 0) << guestOut;

        // The station's battle went on behind the other window.
        const Census before(root / "before.bmp.txt"), away(root / "away.bmp.txt"),
            back(root / "back.bmp.txt");
        ASSERT_EQ(before.mode, 1);
        ASSERT_EQ(away.mode, 1) << "the station's frames went on behind the other window";
        EXPECT_GT(away.days, before.days) << "and so did its days";
        ASSERT_EQ(back.mode, 1) << "the station is back in its battle";

        // The guest never missed the host.
        EXPECT_EQ(guestOut.find("host watch:"), std::string::npos) << guestOut;
        // Nobody is told of a player gone: back, the page is empty; at the end only the time limit's
        // line stands, in its bottom row.
        const Frame backFrame(root / "back.bmp");
        ASSERT_TRUE(backFrame.Valid());
        EXPECT_EQ(NoticePixels(backFrame), 0);
        for (const char* station : {"HOSTPC", "GUEST"}) {
            const Frame end(root / station / "last.bmp");
            ASSERT_TRUE(end.Valid()) << station;
            EXPECT_EQ(NoticePixels(end, kBattleChat.rows - 1), 0) << station << "'s end";
        }
        // One battle, ended by its time limit on one day, with the same owners and generals.
        EXPECT_EQ(ReportLine(hostOut, "stage result:").find("none"), std::string::npos) << hostOut;
        for (const char* head : {"stage result:", "date:", "city owners:", "city generals:"}) {
            SCOPED_TRACE(head);
            EXPECT_NE(ReportLine(hostOut, head), "");
            EXPECT_EQ(ReportLine(hostOut, head), ReportLine(guestOut, head));
        }
    }
}

// Three stations share one desktop, where only one window is in front at a time: each comes in front
// only to click. The host stands behind while both guests find its room, join and get ready; the
// guests stand behind from their READY to the battle's end, the host in front. All three play one
// battle to one end: no host watch, no player gone, one day and the same owners.
TEST(PlayerWindowAway, ThreeStationsShareOneDesktop) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "one_desktop";
    fs::remove_all(root);
    const std::string env = "KARDOL_SEED=0 KARDOL_NET_AUTOPLAY=1 KARDOL_NET_AUTOPLAY_DAYS=4";
    // The ports after those of the two rooms above.
    const int base = 40500 + int(getpid() % 11) * 9 + 6;
    const std::string host = kNewBattleRoom + ";" + Pick(0) +
                             ";90:focus 0;await ready=3;0:focus 1;1000ms:click 286,397;await net=102";
    // A guest's lobby waits behind the other windows until the room is listed; guest B comes some
    // seconds after A, so that the two rarely stand in front together.
    const auto guest = [](int row, const char* later) {
        return kLocalLobby + ";0:focus 0;await rooms=1;" + later + ":focus 1;10:click 18,83;" + Pick(row) +
               ";90:focus 0;await net=102";
    };
    const Station stations[] = {{"HOSTPC", "127.0.0.1", host, env, 840},
                                {"GUESTA", "127.0.0.2", guest(1, "500ms"), env, 840},
                                {"GUESTB", "127.0.0.3", guest(2, "6000ms"), env, 840}};
    std::future<int> runs[3];
    for (int i = 0; i < 3; ++i)
        runs[i] = std::async(std::launch::async, [&, i] { return RunStation(root, base, stations[i]); });
    std::string outs[3];
    for (int i = 0; i < 3; ++i) {
        const int exit = runs[i].get();
        outs[i] = StationFile(root, stations[i].name, "out.txt");
        EXPECT_EQ(exit, 0) << stations[i].name << "\n" << outs[i];
    }
    EXPECT_EQ(ReportLine(outs[0], "stage result:").find("none"), std::string::npos) << outs[0];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(stations[i].name);
        EXPECT_EQ(outs[i].find("host watch:"), std::string::npos) << outs[i];
        const Frame end(root / stations[i].name / "last.bmp");
        ASSERT_TRUE(end.Valid());
        EXPECT_EQ(NoticePixels(end, kBattleChat.rows - 1), 0) << "no player gone";
        for (const char* head : {"stage result:", "date:", "city owners:", "city generals:"}) {
            SCOPED_TRACE(head);
            EXPECT_NE(ReportLine(outs[i], head), "");
            EXPECT_EQ(ReportLine(outs[i], head), ReportLine(outs[0], head));
        }
    }
}

} // namespace
