#pragma once

// One game of a network test played as a person plays it: its own copy of the demo folder, registry
// and lock folder, bound to its own loopback address, all stations meeting on the local network of
// the group 127.0.0.1 and the three ports from `base`; headless, driven by a script of steps.
#include <filesystem>
#include <string>

namespace player {

struct Station {
    std::string name;    // the computer's name, and the station's folder under the run's root
    std::string address; // 127.0.0.x
    std::string script;  // KARDOL_INPUT
    std::string env;     // further settings
};

// Plays the station to its close and returns its exit status (at most `seconds` of wall time).
// ROOT/NAME keeps "out.txt", "last.bmp" and the start report "report.txt"; the game folder is
// ROOT/NAME/game, dropped when the test passes.
int RunStation(const std::filesystem::path& root, int base, const Station& station, int seconds = 200);

// A file of a station's folder as text, empty when there is none.
std::string StationFile(const std::filesystem::path& root, const std::string& name, const char* file);

} // namespace player
