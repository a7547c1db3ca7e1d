/*
 * Runs the game as a shell command for a short headless demo and reads its output back:
 * PlayDemoBriefly builds one command that enters ROOT/demo, sets the environment and sends output
 * to NAME.log; ReadAll and LinesStartingWith let a test pull that log and pick lines out by their
 * start.
 */
#include "support/DemoBriefRun.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

int PlayDemoBriefly(const std::filesystem::path& root, const std::string& name, const std::string& env) {
    std::filesystem::create_directories(root / "run");
    const std::string command =
        "cd " + (root / "demo").string() + " && XDG_RUNTIME_DIR=" + (root / "run").string() +
        " KARDOL_REGISTRY=" + (root / "registry.ini").string() +
        " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
        "KARDOL_FRAMES=40 KARDOL_DUMP=" +
        name + ".bmp " + env + " " + KARDOL_BINARY_DIR + "/Kardol > " + name + ".log 2>&1";
    // The value is the shell's wait status from std::system, so any nonzero value means the run or
    // the shell failed.
    return std::system(command.c_str());
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    // rfind at position 0 matches only at a line's start; an empty prefix matches every line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

} // namespace testsupport
