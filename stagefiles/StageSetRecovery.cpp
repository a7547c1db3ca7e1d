#include "stagefiles/StageSetRecovery.h"

#include "platform/AtomicTemps.h"
#include "platform/ReplaceJournal.h"
#include "platform/ReplaceSet.h"
#include "stagefiles/LegacyStageSave.h"
#include "stagefiles/StageFileSet.h"
#include "stagefiles/WholeStageSave.h"

#include <algorithm>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Stage sets live in the game folder and the folders the picker enters below it. The start looks
// this deep and at this many folders at most; a set further down is finished by the next Open or
// Save of its folder.
constexpr int kDeepest = 6;
constexpr int kMostFolders = 2000;

fs::path Plain(const fs::path& folder) {
    const fs::path plain = folder.lexically_normal();
    return plain.empty() ? fs::path(".") : plain;
}

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A set waiting for its old files that would put back a file of the stage set.
bool AWaitingSetHolds(const StageSetPlace& place) {
    const fs::path folder = Plain(place.folder);
    for (fs::path f = folder;; f = Plain(f.parent_path())) {
        for (const std::string& set : platform::replacing::JournalledSets(f)) {
            platform::replacing::Journal journal;
            if (platform::replacing::ReadJournal(f, set, journal) != platform::replacing::Found::Whole ||
                journal.phase != platform::replacing::Phase::Replacing)
                continue;
            for (const auto& e : journal.entries)
                if (Plain(e.target.parent_path()) == folder &&
                    SameName(StageBaseName(e.target.filename().string()), place.set))
                    return true;
        }
        if (f == ".") return false;
    }
}

void RecoverBelow(const fs::path& folder, int depth, int& folders) {
    if (++folders > kMostFolders) return;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> inner;
    bool cutOff = false;
    while (const dirent* e = ::readdir(d)) {
        const std::string leaf = e->d_name;
        // A set's journal, or a file a killed writer was making (a journal's among them).
        cutOff = cutOff || platform::replacing::SetOfJournal(leaf) || platform::IsAtomicTempName(leaf);
        struct stat st;
        // No link is followed: the picker takes no file behind one that leaves the game folder.
        if (depth < kDeepest && leaf != "." && leaf != ".." && ::lstat((folder / leaf).c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            inner.push_back(leaf);
    }
    ::closedir(d);
    if (cutOff) platform::RecoverReplaceSet(folder);
    for (const std::string& leaf : inner)
        RecoverBelow(folder / leaf, depth + 1, folders);
}

} // namespace

bool StageSetReadable(const char* path) {
    FinishLegacyStageSave();
    const auto place = StageSetPlaceOf(path);
    // A name the game refuses is refused by the reader itself.
    if (!place) return true;
    if (LegacyStageSaveHolds(place->folder, place->set)) return false;
    platform::RecoverReplaceSet(place->folder);
    return !platform::ReplaceSetWaiting(place->folder, place->set) && !AWaitingSetHolds(*place);
}

void FinishInterruptedStageSaves() {
    FinishLegacyStageSave();
    int folders = 0;
    RecoverBelow(".", 0, folders);
}
