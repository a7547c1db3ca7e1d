// Two games on loopback, each in its own demo folder, played by clicks from the main menu through
// the local network's lobby into one room and its battle; the host types a chat line in the battle
// and it shows in the chat page of both screens.
#include "PlayerRun.h"
#include "support/DemoCopy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace player;
namespace fs = std::filesystem;

// The chat page above the status line, where the lines typed in the battle are listed.
constexpr int kChatLeft = 200, kChatTop = 485, kChatRight = 590, kChatBottom = 545;

// The pale letters of a said line (the game's own notices are blue).
int SaidPixels(const Frame& f) {
    int n = 0;
    for (int y = kChatTop; y < kChatBottom; ++y)
        for (int x = kChatLeft; x < kChatRight; ++x) {
            const Rgb p = f.At(x, y);
            if (p.r > 190 && p.g > 190 && p.b > 190) ++n;
        }
    return n;
}

// "NETWORK PLAY", "LOCAL NETWORK"; each step waits for the screen or the session's state it needs.
const std::string kFront = "await scene=0;300ms:click 400,410;await net=71;300ms:click 400,340;await net=11";

// One station: its own folder, registry, lock folder and loopback address; at most 200 s.
int Station(const fs::path& root, const std::string& name, const std::string& address, int base,
            const std::string& script) {
    fs::create_directories(root / name / "game");
    fs::create_directories(root / name / "run");
    const fs::path game = root / name / "game";
    if (!testsupport::CopyDemoFolder(game)) return -1;
    const std::string command =
        "cd " + game.string() + " && XDG_RUNTIME_DIR=" + (root / name / "run").string() +
        " KARDOL_REGISTRY=" + (root / name / "registry.ini").string() +
        " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_LOOPBACK_ONLY=1"
        " KARDOL_COMPUTER_NAME=" +
        name + " KARDOL_BIND_ADDRESS=" + address +
        " KARDOL_LAN_GROUP=127.0.0.1 KARDOL_LAN_PORT=" + std::to_string(base) +
        " KARDOL_LAN_REPLY_PORT=" + std::to_string(base + 1) +
        " KARDOL_ROOM_PORT=" + std::to_string(base + 2) +
        " KARDOL_DUMP=" + (root / name / "last.bmp").string() + " KARDOL_INPUT='" + script +
        "' timeout 200 " + KARDOL_BINARY_DIR + "/Kardol > " + (root / name / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlayerNetworkChat, TheHostsLineTypedInTheBattleShowsOnBothScreens) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "network_chat";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 26000 + int(getpid() % 1000) * 3;
    // The host: NEW ROOM with approval, CREATE, ACCEPT for the guest, the room's map and options,
    // its faction, READY and, once both are ready, START. In the battle: the status line, the
    // line, Enter.
    std::string host = kFront + ";300ms:click 520,565;await net=21;300ms:click 538,308;800ms:click 320,410";
    host += ";await net=91;500ms:click 330,328;await net=33;500ms:click 590,166;1500ms:click 566,350";
    host += ";2500ms:click 652,396;3500ms:click 275,61;await net=101;500ms:click 420,126";
    host +=
        ";await net=33;1000ms:click 608,460;await ready=2;1000ms:click 494,460;await net=102;await mode=1";
    host += ";3000ms:dump " + out + "/host-before.bmp;5000ms:click 465,570;5300ms:text HOST SAYS HI";
    host += ";5600ms:key 13;7000ms:dump " + out + "/host.bmp;7500ms:close";
    // The guest: the room's row, a faction once the host has his, READY.
    std::string guest =
        kFront + ";await rooms=1;500ms:click 18,83;await net=33;await ready=1;1000ms:click 275,85";
    guest +=
        ";await net=101;500ms:click 420,152;await net=33;1000ms:click 608,460;await net=102;await mode=1";
    guest += ";3000ms:dump " + out + "/guest-before.bmp;8000ms:dump " + out + "/guest.bmp;8500ms:close";

    auto guestRun =
        std::async(std::launch::async, [&] { return Station(root, "GUESTPC", "127.0.0.2", base, guest); });
    EXPECT_EQ(Station(root, "HOSTPC", "127.0.0.1", base, host), 0);
    EXPECT_EQ(guestRun.get(), 0);

    for (const char* name : {"host", "guest"}) {
        SCOPED_TRACE(name);
        const Census before(root / (std::string(name) + "-before.bmp.txt"));
        const Census after(root / (std::string(name) + ".bmp.txt"));
        EXPECT_EQ(before.mode, 1) << "the station reached the battle";
        EXPECT_EQ(after.mode, 1);
        const Frame quiet(root / (std::string(name) + "-before.bmp")),
            said(root / (std::string(name) + ".bmp"));
        ASSERT_TRUE(quiet.Valid());
        ASSERT_TRUE(said.Valid());
        EXPECT_LT(SaidPixels(quiet), 10);
        EXPECT_GT(SaidPixels(said), 150) << "HOSTPC: HOST SAYS HI";
    }
}

} // namespace
