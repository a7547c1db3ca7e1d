#pragma once

#include "platform/Registry.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A registry value written together with a set of files: it names what the files are.
struct VersionRecord {
    HKEY root = nullptr; // HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
    std::string key;
    std::string name;
    std::string value; // REG_SZ, stored without its terminator
};

// Several files of one folder replaced as one, with a version record. A journal in the folder
// lists each file before its new bytes are written (and flushed) beside it; before the first
// target is replaced the old files are kept as second names (or copies) and the journal says so;
// the journal marked done, after the record is written, is the commit point. Before it, a failure
// here, or a kill followed by RecoverReplaceSet, gives back every old file and the old record; after
// it the new ones stay. While a set is at work the folder is locked against another program's
// recovery.
class ReplaceSet {
public:
    explicit ReplaceSet(std::filesystem::path folder);
    ~ReplaceSet(); // an uncommitted set leaves the folder as it was
    ReplaceSet(const ReplaceSet&) = delete;
    ReplaceSet& operator=(const ReplaceSet&) = delete;

    // False when the folder is missing or another program is replacing files in it.
    bool IsOpen() const { return lock_ >= 0; }
    // Writes the new bytes of one target (a path inside the folder) beside it; a program stays
    // runnable. False when they could not be written whole; nothing in the folder has changed.
    bool Stage(const std::filesystem::path& target, const uint8_t* data, size_t size, bool program);
    // Puts every staged file in place, then the record. False: the old files and record are back,
    // or will be at the next RecoverReplaceSet when the disk refused even that.
    bool Commit(const VersionRecord* record);

    struct Entry {
        std::filesystem::path target, temp, kept;
        bool hadOld = false;
        bool program = false;
    };

private:
    std::filesystem::path folder_;
    int lock_ = -1;
    std::vector<Entry> entries_;
};

// Finishes a replacement of this folder that a crash or a failure cut off: before its commit point
// the old files and record come back, after it the kept copies go. Does nothing while another
// program is at work in the folder. Every program that reads or writes the folder calls it first.
void RecoverReplaceSet(const std::filesystem::path& folder);

} // namespace platform
