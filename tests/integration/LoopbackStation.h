#pragma once

// One game of a network test played as a person plays it: its own copy of the demo folder, registry
// and lock folder, bound to its own loopback address, all stations meeting on the local network of
// the group 127.0.0.1 and the three ports from `base`; headless, driven by a script of steps.
#include <filesystem>
#include <string>
#include <utility>

namespace player {

struct Station {
    std::string name;    // the computer's name, and the station's folder under the run's root
    std::string address; // 127.0.0.x
    std::string script;  // KARDOL_INPUT
    std::string env;     // further settings
    int seconds = 200;   // the wall time it may take
};

// Plays the station to its close and returns its exit status.
// ROOT/NAME keeps "out.txt", "last.bmp" and the start report "report.txt"; the game folder is
// ROOT/NAME/game, dropped when the test passes.
int RunStation(const std::filesystem::path& root, int base, const Station& station);

// Plays two stations side by side, each to its close, on the same ports; their exit statuses.
std::pair<int, int> RunSideBySide(const std::filesystem::path& root, int base, const Station& first,
                                  const Station& second);

// A file of a station's folder as text, empty when there is none.
std::string StationFile(const std::filesystem::path& root, const std::string& name, const char* file);

} // namespace player
