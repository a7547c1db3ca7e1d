#include "stagefiles/WholeStageSave.h"

#include "engine/Tools.h"
#include "platform/AtomicTemps.h"
#include "platform/Files.h"
#include "platform/ReplaceSet.h"
#include "records/TemplateTables.h"
#include "stagefiles/LegacyStageSave.h"
#include "stagefiles/StageFileSet.h"
#include "stagefiles/StageSetRecovery.h"

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The saver names the set's files after the main file; where the folder has one of them under
// other letters, the new file takes that name, so that it replaces it rather than stand beside it.
bool NamedAsInTheFolder(const fs::path& scratch, const fs::path& folder) {
    std::vector<std::string> leaves;
    if (DIR* d = ::opendir(scratch.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string leaf = e->d_name;
            struct stat st;
            if (::lstat((scratch / leaf).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                !platform::IsAtomicTempName(leaf))
                leaves.push_back(leaf);
        }
        ::closedir(d);
    } else {
        return false;
    }
    for (const std::string& leaf : leaves) {
        const auto there = platform::ResolvePath((folder / leaf).c_str());
        if (!there) return false;
        const std::string named = fs::path(*there).filename().string();
        if (named != leaf && ::rename((scratch / leaf).c_str(), (scratch / named).c_str()) != 0) return false;
    }
    return true;
}

// The file the save stopped at, named in the error list as the game names its files.
void Note(const fs::path& failed) {
    const std::string name = failed.lexically_normal().generic_string();
    Zu_Tools::WriteErrorLog(name.c_str(), "cannot be written", __LINE__, 0, 0, 0, 1);
}

} // namespace

std::optional<StageSetPlace> StageSetPlaceOf(const char* path) {
    if (!path || !*path) return std::nullopt;
    const auto resolved = platform::ResolvePath(path);
    if (!resolved) return std::nullopt;
    const fs::path file(*resolved);
    StageSetPlace place;
    place.folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    place.leaf = file.filename().string();
    if (place.leaf.empty() || place.leaf == "." || place.leaf == "..") return std::nullopt;
    place.set = StageBaseName(place.leaf);
    if (place.set.empty()) place.set = place.leaf;
    return place;
}

bool SaveStageWhole(TemplateTables& tables, const char* path) {
    const auto place = StageSetPlaceOf(path);
    if (!place) return false;
    // A set an earlier version left part-way is put back first; its files are not replaced while
    // they wait.
    FinishLegacyStageSave();
    if (LegacyStageSaveHolds(place->folder, place->set)) return false;
    // Nor while a set of this folder or one above waits to put back one of them: its put-back
    // would mix its old file into the set saved now.
    if (const fs::path waiting = WaitingSetAbove(*place); !waiting.empty()) {
        Note(waiting);
        return false;
    }
    platform::ReplaceSet set(place->folder, place->set);
    const auto scratch = set.OpenScratch();
    // Written whole or not at all: after Read data the map has no ground to write.
    bool made = scratch && tables.SaveStage((*scratch / place->leaf).c_str()) && tables.lastSaveComplete;
    made = made && NamedAsInTheFolder(*scratch, place->folder) && set.TakeScratch(place->leaf) &&
           set.Commit(nullptr);
    if (!made && !set.Failed().empty()) Note(set.Failed());
    return made;
}
