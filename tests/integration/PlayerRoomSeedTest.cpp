// The seed of a network room grows its generated map and the battle's shared random state. Each
// fresh game that opens a room on the local network and starts it alone opens it on a seed of its
// own, unless the run is given KARDOL_SEED, which pins it whatever its value and however long the
// player took; a guest plays the seed of its host's room.
#include "LocalLobby.h"
#include "LoopbackStation.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace player;
namespace fs = std::filesystem;

// NEW ROOM, CREATE (a generated map, no approval), the first faction, READY; START once `ready`
// slots are; then the battle's first frames.
std::string HostsAndStarts(int ready) {
    return NewRoom() +
           ";await net=33;1500ms:click 275,61;await net=101;500ms:click 420,126;await net=33;1000ms:click "
           "608,460" +
           ";await ready=" + std::to_string(ready) + ";1000ms:click 494,460;await mode=1;30:close";
}

// The shared random state the station's battle started with, from its start report.
std::string StartRandom(const fs::path& root, const std::string& name) {
    const std::string report = StationFile(root, name, "report.txt");
    const size_t at = report.find("random=");
    return at == std::string::npos ? std::string() : report.substr(at, report.find(' ', at) - at);
}

// Waits for the four stations' games and gives the shared random state each battle started with.
std::vector<std::string> FourStarts(std::vector<std::future<int>>& runs, const fs::path& root,
                                    const std::vector<std::string>& names) {
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].get(), 0) << names[i];
    std::vector<std::string> random;
    for (const std::string& name : names) {
        random.push_back(StartRandom(root, name));
        EXPECT_FALSE(random.back().empty()) << name << " started no battle";
    }
    return random;
}

TEST(PlayerRoomSeed, FreshGamesOpenTheirFirstRoomsOnSeedsOfTheirOwnAndAGivenSeedPinsThem) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "room_seed";
    fs::remove_all(root);
    const int base = 33000 + int(getpid() % 300) * 12;
    // Each game alone on a lobby of its own; its clocks follow its frames, so that only the seed of
    // the run can set two of them apart.
    struct Case {
        const char* name;
        const char* seed;
    };
    const Case cases[4] = {
        {"FRESHA", ""}, {"FRESHB", ""}, {"PINNEDA", "KARDOL_SEED=5"}, {"PINNEDB", "KARDOL_SEED=5"}};
    std::vector<std::future<int>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(std::async(std::launch::async, [&, i] {
            return RunStation(root, base + 3 * i,
                              {cases[i].name, "127.0.0.1", HostsAndStarts(1),
                               std::string("KARDOL_PACED=1 ") + cases[i].seed});
        }));
    const std::vector<std::string> random =
        FourStarts(runs, root, {cases[0].name, cases[1].name, cases[2].name, cases[3].name});
    if (HasFailure()) return;
    EXPECT_NE(random[0], random[1]) << "two fresh games";
    EXPECT_EQ(random[2], random[3]) << "two games given the same seed";
}

// A given seed, 0 as any other, pins the room a game opens: a player who stays on the main menu a
// few seconds longer, in a run whose clock is the wall's, opens it on the same seed; another seed
// opens another room.
TEST(PlayerRoomSeed, AGivenSeedPinsTheRoomHoweverLongThePlayerTookToOpenIt) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "room_seed_pinned";
    fs::remove_all(root);
    const int base = 42000 + int(getpid() % 300) * 12;
    const std::string linger = "await scene=0;3000ms:move 20,20;";
    struct Case {
        const char* name;
        const char* seed;
        bool lingers;
    };
    const Case cases[4] = {{"ZEROA", "KARDOL_SEED=0", false},
                           {"ZEROB", "KARDOL_SEED=0", true},
                           {"SEVENA", "KARDOL_SEED=7", false},
                           {"SEVENB", "KARDOL_SEED=7", true}};
    std::vector<std::future<int>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(std::async(std::launch::async, [&, i] {
            return RunStation(root, base + 3 * i,
                              {cases[i].name, "127.0.0.1",
                               (cases[i].lingers ? linger : std::string()) + HostsAndStarts(1),
                               cases[i].seed});
        }));
    const std::vector<std::string> random =
        FourStarts(runs, root, {cases[0].name, cases[1].name, cases[2].name, cases[3].name});
    if (HasFailure()) return;
    EXPECT_EQ(random[0], random[1]) << "seed 0";
    EXPECT_EQ(random[2], random[3]) << "seed 7";
    EXPECT_NE(random[0], random[2]) << "two seeds";
    // The map the room generated, alike to the byte.
    const std::string map = StationFile(root, "ZEROA", "game/Virtual.m");
    EXPECT_FALSE(map.empty());
    EXPECT_EQ(StationFile(root, "ZEROB", "game/Virtual.m"), map);
    EXPECT_NE(StationFile(root, "SEVENA", "game/Virtual.m"), map);
}

TEST(PlayerRoomSeed, TheGuestPlaysTheFreshSeedOfItsHostsRoom) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "room_seed_guest";
    fs::remove_all(root);
    const int base = 36600 + int(getpid() % 300) * 3;
    // The guest: the room's row, the second faction, READY.
    const std::string guest = kJoinListedRoom + ";await net=33;1500ms:click 275,85" +
                              ";await net=101;500ms:click 420,152;await net=33;1000ms:click 608,460" +
                              ";await mode=1;30:close";
    const auto [hostExit, guestExit] = RunSideBySide(
        root, base, {"HOSTPC", "127.0.0.1", HostsAndStarts(2), ""}, {"GUESTPC", "127.0.0.2", guest, ""});
    EXPECT_EQ(hostExit, 0);
    EXPECT_EQ(guestExit, 0);
    const std::string host = StartRandom(root, "HOSTPC");
    ASSERT_FALSE(host.empty()) << "the host started no battle";
    EXPECT_EQ(StartRandom(root, "GUESTPC"), host);
    // The whole start alike: stage, options and player slots.
    EXPECT_EQ(StationFile(root, "GUESTPC", "report.txt"), StationFile(root, "HOSTPC", "report.txt"));
}

} // namespace
