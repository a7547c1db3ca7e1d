#pragma once

#include "platform/Registry.h"
#include "platform/ReplaceJournal.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

// The file steps of a set replaced as one (ReplaceSet.h), and how a set a journal names is finished.
namespace platform::replacing {

bool Exists(const fs::path& path);
// Two names of one file.
bool SameFile(const fs::path& a, const fs::path& b);
// Whatever stands at a scratch name of the set is the set's own: it goes, a folder with all in it.
bool Clear(const fs::path& path);

// The new bytes written and flushed under a scratch name.
bool WriteStaged(const fs::path& path, const uint8_t* data, size_t size, mode_t mode);
// The mode a new file of the target takes: the old file's, or a program's or a data file's.
mode_t ModeFor(const fs::path& target, bool program);
// A second name of the old file beside it, or a flushed copy where the disk takes no second names.
bool Keep(const fs::path& target, const fs::path& kept);
// Renames a file of the set into its target's place, or a kept one back (ReplaceSet.h's hook is
// told first).
bool MoveOnto(const fs::path& from, const fs::path& to);
// The moves of the set made next are numbered from 1 again.
void RestartMoveCount();

// The set's folder, its targets' folders and its scratch folder flushed.
bool SyncFolders(const fs::path& folder, const Journal& journal);

platform::HKEY RootOf(int index);
int IndexOf(platform::HKEY root);
// Writes the record's value; none deletes it.
bool SetRecord(platform::HKEY root, const std::string& key, const std::string& name,
               const std::string* value);
std::optional<std::string> ReadRecord(platform::HKEY root, const std::string& key, const std::string& name);

struct Outcome {
    bool finished = false;
    fs::path blocker; // what stopped it: a file that could not be put back or removed
};
// Whose journal is finished: a writer's own, whose files it has just written, or a leftover found
// on the disk, whose files are looked at within LeftoverLook's bound.
enum class Whose { Own, Leftover };
// Ends the set as its journal says: staging drops what was staged and kept, replacing puts every old
// file and the old record back and takes out what the set added (TakesOut), done drops the kept
// copies; the journal goes last. A set whose old files are back but whose scratch could not all go
// is journalled as staging again.
Outcome Finish(const fs::path& folder, const std::string& set, const Journal& journal, Whose whose);

// The first name of the set that its finishing can never clear, whatever the disk allows: while it
// puts back, a kept copy that is no file the set kept, or a file it added that is not shown to hold
// what it wrote; in any phase, one of its own folders holding what is not a file. Empty when none.
fs::path NeverFinished(const Journal& journal, LeftoverLook& look);

// The folder locked against another program's set or recovery; -1 when it is missing or held.
int LockFolder(const fs::path& folder);
// Finishes every set journalled in a locked folder and sweeps what killed writers left there.
std::map<std::string, Outcome> RecoverLocked(const fs::path& folder);

} // namespace platform::replacing
