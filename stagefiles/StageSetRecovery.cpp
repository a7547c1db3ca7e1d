#include "stagefiles/StageSetRecovery.h"

#include "engine/Tools.h"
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

} // namespace

fs::path WaitingSetAbove(const StageSetPlace& place, bool* damaged) {
    const fs::path folder = Plain(place.folder);
    if (damaged) *damaged = false;
    for (fs::path f = folder;; f = Plain(f.parent_path())) {
        for (const std::string& set : platform::replacing::JournalledSets(f)) {
            platform::replacing::Journal journal;
            const auto found = platform::replacing::ReadJournal(f, set, journal);
            // A damaged journal may name any file below its folder: it holds every stage there.
            if (found == platform::replacing::Found::Damaged) {
                if (damaged) *damaged = true;
                return platform::replacing::JournalPath(f, set);
            }
            if (found != platform::replacing::Found::Whole ||
                journal.phase != platform::replacing::Phase::Replacing)
                continue;
            for (const auto& e : journal.entries)
                if (Plain(e.target.parent_path()) == folder &&
                    SameStageName(StageBaseName(e.target.filename().string()), place.set))
                    return platform::replacing::JournalPath(f, set);
        }
        if (f == ".") return {};
    }
}

namespace {

// A path of the game folder as the stage maker finds it there.
std::string GameName(const fs::path& path) {
    return path.lexically_normal().generic_string();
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

StageSetHold StageSetHeldBy(const char* path) {
    namespace r = platform::replacing;
    FinishLegacyStageSave();
    const auto place = StageSetPlaceOf(path);
    // A name the game refuses is refused by the reader itself.
    if (!place) return {};
    if (LegacyStageSaveHolds(place->folder, place->set)) {
        const std::string added = LegacyStageSaveAddedLeft();
        return {"~stagekeep/~set", false, !added.empty(), added};
    }
    platform::RecoverReplaceSet(place->folder);
    if (platform::ReplaceSetWaiting(place->folder, place->set)) {
        r::Journal journal;
        const fs::path own = r::JournalPath(place->folder, place->set);
        const fs::path stuck = platform::ReplaceSetStuckAt(place->folder, place->set);
        return {GameName(own), r::ReadJournal(place->folder, place->set, journal) != r::Found::Whole,
                !stuck.empty(), stuck.empty() ? std::string() : GameName(stuck)};
    }
    bool damaged = false;
    if (const fs::path above = WaitingSetAbove(*place, &damaged); !above.empty())
        return {GameName(above), damaged, false, {}};
    return {};
}

std::string StageSetHoldAdvice(const StageSetHold& hold) {
    if (hold.leftover.empty()) return {};
    // A damaged journal says nothing the program can trust; the stage maker alone can judge the files.
    if (hold.damaged)
        return "The hidden file " + hold.leftover +
               " left by a save that was cut off is damaged: remove it to open the stage as its files are.";
    // An earlier version's list names the files its save added, but nothing shows it wrote them.
    if (hold.stuck && hold.leftover == "~stagekeep/~set")
        return "The list " + hold.leftover + " of an earlier version's save that was cut off names " +
               hold.file +
               " as a file that save added, but nothing shows the save wrote it, so it stays: remove the "
               "list (and " +
               hold.file + ", unless it is yours) to open the stage as its files are.";
    if (hold.stuck)
        return "The hidden file " + hold.leftover + " holds the old files of a save that was cut off, but " +
               "nothing shows that what stands at " + hold.file +
               " is what that save kept or wrote, so they can never be put back: remove it to open the "
               "stage as its files are.";
    return "The hidden file " + hold.leftover +
           " holds the old files of a save that was cut off: they are put back at the next start once the "
           "disk lets them be written.";
}

void NoteStageSetHold(const StageSetHold& hold, int line) {
    if (hold.leftover.empty()) return;
    Zu_Tools::WriteErrorLog(hold.leftover.c_str(), hold.damaged ? "cannot be read" : "cannot be put back",
                            line, 0, 0, 0, 1);
}

void FinishInterruptedStageSaves() {
    FinishLegacyStageSave();
    int folders = 0;
    RecoverBelow(".", 0, folders);
}
