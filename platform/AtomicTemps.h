#pragma once

#include <string>
#include <string_view>

// The temporary files of whole-file writes: ".NAME.unfinished-XXXXXX" beside the file they replace
// (earlier versions: "NAME.tmp-XXXXXX"). Their writer holds a lock on each for as long as it works
// on it, so a temporary that nobody holds is one a killed program left, and can go.
namespace platform {

// Makes the temporary file beside the target, locked by the descriptor returned (-1 when it could
// not be made); the lock goes with the last descriptor of the file.
int MakeLockedTempBeside(const std::string& target, std::string& tempPath);

// Whether a name is one of such a temporary file: this version's form, or an earlier version's
// where it cannot be a player's (a journal's temporary file). A player's "notes.tmp-backup" is not.
bool IsAtomicTempName(std::string_view leaf);

// Deletes the temporary files of a folder (a path of this machine) that no writer holds.
void SweepAtomicTemps(const std::string& folder);

} // namespace platform
