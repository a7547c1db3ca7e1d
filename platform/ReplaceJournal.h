#pragma once

#include "platform/ReplaceKinds.h"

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
    // The new bytes' size and sum, where the writer had them: a target the set added is taken out
    // again only while it holds them (TakesOut).
    std::optional<Written> written;
};

// Whether the put-back takes out a target the set added, as `holds` finds it: only while it holds
// what the set wrote there, by the size and sum of its line. A line without them (an earlier form,
// or damage) never takes one out: the file stays, and the set waits on it by name. A journal forged
// with the true size and sum of a file the player holds speaks no louder than the player deleting
// that file: whoever can write the journal can delete the file, so no more is asked of it.
template <class Holds>
bool TakesOut(const Entry& e, Holds&& holds) {
    return !e.hadOld && e.written && holds(*e.written);
}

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
// The names a set makes, the only ones its journal may name besides its targets: a target's new
// and old bytes beside it (".FILE.update" and ".FILE.old" for the installer's set "replace",
// ".FILE.SET.update" and ".FILE.SET.old" for another), or its scratch and keep folders in the set's
// folder (".SET.new-files", ".SET.old-files").
fs::path BesideName(const fs::path& target, std::string_view set, std::string_view ending);
fs::path ScratchFolder(const fs::path& folder, std::string_view set);
fs::path KeepFolder(const fs::path& folder, std::string_view set);
// A target the set may name: a path inside its folder whose parts are plain names that are not
// hidden (hidden names are the sets' own), with no control byte, and one its kind holds
// (ReplaceKinds.h).
bool OwnTarget(Kind kind, std::string_view set, const fs::path& relative, bool exact);
// The set a journal's file name belongs to; none when the name is not a journal's.
std::optional<std::string> SetOfJournal(std::string_view leaf);
// The sets whose journals are in the folder: every name a journal's, whatever stands there.
std::vector<std::string> JournalledSets(const fs::path& folder);

// The journal's text, and the journal a text is. A text names only what its set could have made
// (one line for each target, each file of it under the set's own names), in the order and the
// spelling the writer gives it, so that what is read is written back the same.
std::string FormatJournal(const fs::path& folder, const Journal& journal);
// A record line only the installer's set may carry, and only its own.
std::optional<Journal> ParseJournal(const fs::path& folder, Kind kind, std::string_view set,
                                    std::string_view text);

// False when the journal could not be written, or its folder not flushed after it.
bool WriteJournal(const fs::path& folder, std::string_view set, const Journal& journal);

enum class Found { Missing, Damaged, Whole };
// A journal is a leftover like any file: read only as a regular file, through no link and within
// a size bound; anything else at its name (a link, a pipe, a folder) is a damaged journal. So is one
// of a set no writer makes in that folder, or in another form than its writer's, and one whose
// names pass through a link or anything but a folder: its files are left as they are. The files it
// names are not read here: the put-back looks at those it would take out (TakesOut).
Found ReadJournal(const fs::path& folder, std::string_view set, Journal& journal);

} // namespace platform::replacing
