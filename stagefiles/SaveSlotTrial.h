#pragma once

#include "stagefiles/StageReader.h"

#include <string>
#include <vector>

// The files of a saved game as a load reads them: the map's files, the main file, then the
// companions in the load's order.
struct SaveSetFiles {
    std::string mapBase;
    std::vector<std::string> mapLayers;
    std::string mainFile;
    std::vector<std::string> companions;
    // A saved game is read as a restore; a stage file as a fresh stage.
    StageLoadMode mode = StageLoadMode::Restore;
    // A saved game's files hold nothing past what is read; a stage load takes what it reads.
    bool toTheEnd = true;
};

// Reads every file of the set with the reader a load uses, the main file up to its trailer and
// every other one to its end, into a world of its own that goes when the check is done: a damaged
// file is found before the running game is touched, whether or not the slot has its sums. False
// with the first file that failed (`missing` when it is not there at all).
bool SaveSetReadsWhole(const SaveSetFiles& set, std::string& failed, bool& missing);

// Reads the main file alone, as a reload of a stage's records reads it over the map in hand, into a
// world of its own that goes when the check is done.
bool MainFileReadsWhole(const std::string& file, StageLoadMode mode);
