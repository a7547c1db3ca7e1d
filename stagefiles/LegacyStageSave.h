#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A stage set that an earlier version of the editor was saving when it was cut off or failed: its
// new files were staged in ".\~stageset", the files they replaced kept in ".\~stagekeep" under the
// list "~set" (the set's folder on its first line, then "+" and each file kept, "-" and each file the
// folder did not have). Those names are only read and cleared here, never written.

// Puts that set's old files back and clears both folders. False while a file cannot be put back
// yet: the list and the kept file then wait for the next try. A file the list says the save added is
// never taken out (the list has nothing to show the save wrote it): while one stands in the folder,
// moved in or put there since, the list waits, and says so.
bool FinishLegacyStageSave();
// That file, by its path in the game folder; empty when none stands.
std::string LegacyStageSaveAddedLeft();

// Whether a list still waiting names a file of the stage set of that base name in that folder (a
// path relative to the game folder), so that those files are not to be read or replaced yet.
bool LegacyStageSaveHolds(const std::filesystem::path& folder, const std::string& set);

// The list as those versions wrote it: the folder as the document's path began ("" or "sub/"),
// then the files kept and those the folder did not have, each a plain name of that folder and all of
// one stage's set. None when the folder is no plain relative folder name, or the save folder or one
// in it, or the names are not one stage's: such a list is damaged and obeyed in nothing.
struct LegacyStageList {
    std::string folder;
    std::vector<std::string> kept, absent;
};
std::optional<LegacyStageList> ParseLegacyStageList(std::span<const uint8_t> bytes);
