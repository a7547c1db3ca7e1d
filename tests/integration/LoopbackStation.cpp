/*
 * Runs headless copies of the game as stations on the loopback network, each in its own folder
 * with its own copy of the demo, registry, runtime folder, dump, report and output. RunSideBySide
 * plays two stations at once on the same ports, and StationFile reads back what a station left in
 * its folder.
 */
#include "LoopbackStation.h"

#include "support/DemoCopy.h"
#include "support/KeptRunFolder.h"

#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/wait.h>

namespace player {

namespace fs = std::filesystem;

// Gives -1 when the demo copy fails or the shell does not exit normally, else the game's exit
// status.
int RunStation(const fs::path& root, int base, const Station& s) {
    const fs::path folder = root / s.name, game = folder / "game";
    fs::create_directories(folder / "run");
    if (!testsupport::CopyDemoFolder(game)) return -1;
    testsupport::DropGameFolderIfPassed(game);
    // Ports follow from base: base 40000 gives 40000 to listen, 40001 for replies, 40002 for
    // rooms. The script sits in single quotes, so it must hold none.
    const std::string command =
        "cd " + game.string() + " && XDG_RUNTIME_DIR=" + (folder / "run").string() +
        " KARDOL_REGISTRY=" + (folder / "registry.ini").string() +
        " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_LOOPBACK_ONLY=1"
        " KARDOL_COMPUTER_NAME=" +
        s.name + " KARDOL_BIND_ADDRESS=" + s.address +
        " KARDOL_LAN_GROUP=127.0.0.1 KARDOL_LAN_PORT=" + std::to_string(base) +
        " KARDOL_LAN_REPLY_PORT=" + std::to_string(base + 1) +
        " KARDOL_ROOM_PORT=" + std::to_string(base + 2) + " KARDOL_DUMP=" + (folder / "last.bmp").string() +
        " KARDOL_NET_REPORT=" + (folder / "report.txt").string() + " " + s.env + " KARDOL_INPUT='" +
        s.script + "' timeout " + std::to_string(s.seconds) + " " + KARDOL_BINARY_DIR + "/Kardol > " +
        (folder / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::pair<int, int> RunSideBySide(const fs::path& root, int base, const Station& first,
                                  const Station& second) {
    // The first station runs on another thread; get() waits for it before the references it
    // captured go away.
    auto firstRun = std::async(std::launch::async, [&] { return RunStation(root, base, first); });
    const int secondExit = RunStation(root, base, second);
    return {firstRun.get(), secondExit};
}

// A file that cannot be opened reads as an empty string.
std::string StationFile(const fs::path& root, const std::string& name, const char* file) {
    std::ifstream in(root / name / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace player
