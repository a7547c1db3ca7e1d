#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The journal of a set of files replaced as one (ReplaceSet.h): ".NAME.journal" in the set's folder,
// replaced whole at each step, so that it always names every scratch file of the set before that
// file is made. Its form is the one earlier versions wrote for ".replace.journal", so an update they
// left part-way is read as it was written.
namespace platform::replacing {

namespace fs = std::filesystem;

// A set is staging (new files written beside their targets, nothing replaced yet), then replacing
// (the old files kept, targets being replaced), then done (the new files and record in place).
enum class Phase { Staging, Replacing, Done };

struct Entry {
    fs::path target;
    fs::path staged; // the new bytes, beside the target or in the set's scratch folder
    fs::path kept;   // the old bytes while the target is replaced, beside it or in the set's keep
    bool hadOld = false;
    bool program = false; // not journalled: only for the staged file's mode
};

struct Journal {
    Phase phase = Phase::Staging;
    bool hasRecord = false;
    int root = 0;
    std::string key, name;
    bool hadValue = false;
    std::string oldValue, newValue;
    fs::path scratch; // the folder the caller writes new files into; empty: none
    fs::path keep;    // the folder the old files of those are kept in
    std::vector<Entry> entries;
};

fs::path JournalPath(const fs::path& folder, std::string_view set);
// The set a journal's file name belongs to; none when the name is not a journal's.
std::optional<std::string> SetOfJournal(std::string_view leaf);
// The sets whose journals are in the folder.
std::vector<std::string> JournalledSets(const fs::path& folder);

bool WriteJournal(const fs::path& folder, std::string_view set, const Journal& journal);

enum class Found { Missing, Damaged, Whole };
Found ReadJournal(const fs::path& folder, std::string_view set, Journal& journal);

} // namespace platform::replacing
