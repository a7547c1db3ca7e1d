#pragma once

#include "platform/Registry.h"
#include "platform/ReplaceJournal.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A registry value written together with a set of files: it names what the files are.
struct VersionRecord {
    HKEY root = nullptr; // HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
    std::string key;
    std::string name;
    std::string value; // REG_SZ, stored without its terminator
};

// Files of one folder (or of folders inside it) replaced as one, with an optional version record:
// afterwards the folder holds the old set whole or the new one, through any failed step or kill,
// and through a second fault in the putting back. A journal in the folder, ".NAME.journal" (the
// installer's set, "replace": ".replace.journal"), names every scratch file before it is made:
// the new bytes and the old ones kept beside their targets (".FILE.update" and ".FILE.old" for the
// installer, ".FILE.NAME.update" and ".FILE.NAME.old" for another set), or in the set's scratch
// and keep folders (".NAME.new-files", ".NAME.old-files"), so that no rename leaves a target's own
// folder. Before the first target is replaced the journal says so; it saying done, after the
// record is written, is the commit point. Before it a failure, or a kill followed by
// RecoverReplaceSet, gives back every old file and the old record; a kept file goes only once it
// is back. After it the new ones stay. Several sets may live in one folder, one at a time at work:
// while a set is at work the folder is locked against another program's set or recovery.
class ReplaceSet {
public:
    // The installer's set of the game folder (ReplaceKinds.h: SetGameFolder).
    explicit ReplaceSet(std::filesystem::path folder);
    // A set of its own name (a plain file name) among others of the folder, of the kind its name and
    // folder make it: it holds only what that kind holds. Never open where no writer makes one.
    ReplaceSet(std::filesystem::path folder, std::string name);
    ~ReplaceSet(); // an uncommitted set leaves the folder as it was
    ReplaceSet(const ReplaceSet&) = delete;
    ReplaceSet& operator=(const ReplaceSet&) = delete;

    // False when the folder is missing, another program is replacing files in it, or this set's
    // earlier replacement could not be finished yet: its old files wait to be put back, or its
    // scratch to go (Failed names what stops it).
    bool IsOpen() const { return open_; }

    // The installer's set: writes the new bytes of one target (a path inside the folder) beside it;
    // a program stays runnable. False when they could not be written whole, or the set is of
    // another kind; nothing in the folder has changed.
    bool Stage(const std::filesystem::path& target, const uint8_t* data, size_t size, bool program);

    // A slot's or a stage's set: an empty folder of the set's own inside its folder, where the
    // caller writes the new files itself under the names they are to have in the set's folder; none
    // when it cannot be made, or the set is the installer's.
    std::optional<std::filesystem::path> OpenScratch();
    // Takes every file the caller wrote into the scratch folder into the set, in the order of their
    // names with `last` after all others (the one a load checks the others by, so that a set whose
    // journal was lost shows itself unfinished). False when the folder cannot be read.
    bool TakeScratch(std::string_view last = {});

    // Puts every staged file in place, then the record. True exactly when the new set is the one in
    // place; false: the old files and record are back, or will be at the next RecoverReplaceSet
    // where the disk refused even that. A set that would replace a file another set of the folder
    // still waits to put back is refused (Failed names that set's journal).
    bool Commit(const VersionRecord* record);

    // Where the last step that failed stood: a scratch name that could not be cleared, a target
    // that could not be replaced or put back; empty when none did.
    const std::filesystem::path& Failed() const { return failed_; }

private:
    bool WriteOwnJournal(replacing::Phase phase);
    bool Fail(const std::filesystem::path& where);
    // A commit step failed: what the journal on the disk now says decides how the set ends.
    bool FinishAsTheDiskSays(bool renamed);

    std::filesystem::path folder_;
    std::string name_;
    replacing::Kind kind_ = replacing::Kind::None;
    int lock_ = -1;
    bool open_ = false;
    bool journalled_ = false;
    bool committed_ = false;
    replacing::Journal journal_;
    std::filesystem::path failed_;
};

// Finishes every set journalled in this folder that a crash or a failure cut off (sets left
// part-way by earlier versions too): before its commit point the old files and record come back,
// after it the kept copies go; then what killed writers left there goes. Does nothing while another
// program is at work in the folder. Every program that reads or writes the folder calls it first.
void RecoverReplaceSet(const std::filesystem::path& folder);

// Called just before each rename that puts a file of a set in its place or a kept one back,
// numbered from 1 for each set made: a scripted run kills the program there, as a power cut would.
void SetReplaceRenameHook(void (*hook)(int number));

// Whether the set of that name (the installer's: "replace") is waiting for its old files to be put
// back, so that its files are not to be read as a whole yet; other sets of the folder are not.
bool ReplaceSetWaiting(const std::filesystem::path& folder, std::string_view name);

// The first name of that set's waiting put-back that can never be cleared, whatever the disk
// allows: what stands at its kept copy is no file the set kept, what stands at a file it added is
// not shown to hold what it wrote (its line carries no sums, or the file holds other bytes, or lies
// past what a start reads), or one of its own folders holds what is not a file. Only removing the
// set's journal by hand lets its folder be used; empty when nothing such waits.
std::filesystem::path ReplaceSetStuckAt(const std::filesystem::path& folder, std::string_view name);

} // namespace platform
