#pragma once

#include <filesystem>
#include <optional>
#include <string>

class TemplateTables;

// Where a stage's set of files lives: the folder of its main file (the game folder or a folder in
// it), the main file's name as the folder has it, and the set's name, its base name.
struct StageSetPlace {
    std::filesystem::path folder;
    std::string leaf;
    std::string set;
};
std::optional<StageSetPlace> StageSetPlaceOf(const char* path);

// A stage set saved in place of the one under its name, whole or not at all, as one set of files
// replaced together in its own folder (platform/ReplaceSet.h): written into the set's scratch
// folder beside it, then moved in. A set that could not be written whole leaves every file as it
// was; one the disk would not let be put back is put back at the next start, Open or Read data of
// that folder. True exactly when the new set is the one in place.
bool SaveStageWhole(TemplateTables& tables, const char* path);
