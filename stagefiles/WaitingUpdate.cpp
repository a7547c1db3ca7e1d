/*
 * Finds an update of the game folder's files that stopped part-way and turns what it finds into a
 * message for the player. GameUpdateWaiting looks at the "replace" set in the current folder:
 * whether it is journalled and waiting, then its journal, its stuck file and each journal entry,
 * and fills a WaitingUpdate. An empty file field means no update waits. WaitingUpdateMessage tests
 * notAFile, then damaged, then a named journal, so the first flag set decides the text.
 */
#include "stagefiles/WaitingUpdate.h"

#include "platform/ReplaceJournal.h"
#include "platform/ReplaceSet.h"
#include "platform/ReplaceSteps.h"

#include <algorithm>
#include <sys/stat.h>

namespace fs = std::filesystem;
namespace r = platform::replacing;

namespace {

const char kUpdateSet[] = "replace";

// Names are normalised with forward slashes, so "./a/../b" is reported as "b".
std::string GameName(const fs::path& path) {
    return path.lexically_normal().generic_string();
}

} // namespace

WaitingUpdate GameUpdateWaiting() {
    // Only a journal that is a plain file is read: a link or a pipe at its name is no update's.
    const auto sets = r::JournalledSets(".");
    if (std::find(sets.begin(), sets.end(), kUpdateSet) == sets.end()) return {};
    if (!platform::ReplaceSetWaiting(".", kUpdateSet)) return {};
    const fs::path journalPath = r::JournalPath(".", kUpdateSet);
    r::Journal journal;
    // A journal not read whole is reported as damaged; lstat does not follow links, so a link,
    // folder or pipe at its name also sets notAFile.
    if (r::ReadJournal(".", kUpdateSet, journal) != r::Found::Whole) {
        struct stat st;
        const bool file = ::lstat(journalPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        return {GameName(journalPath), true, {}, !file};
    }
    // A stuck file is reported before any entry and also names the journal, which makes the
    // message ask the player to remove it.
    if (const fs::path stuck = platform::ReplaceSetStuckAt(".", kUpdateSet); !stuck.empty())
        return {GameName(stuck), false, GameName(journalPath)};
    // The first waiting entry is named. One that replaced a file waits while its kept copy exists
    // and is not the target itself; one that added a file waits while the target exists and its
    // staged copy is gone.
    for (const r::Entry& e : journal.entries)
        if (e.hadOld ? r::Exists(e.kept) && !r::SameFile(e.kept, e.target)
                     : r::Exists(e.target) && !r::Exists(e.staged))
            return {GameName(e.target), false, {}};
    // The set still waits, but no entry is outstanding, so the journal itself is named.
    return {GameName(journalPath), false, {}};
}

std::string WaitingUpdateMessage(const WaitingUpdate& waiting) {
    if (waiting.notAFile)
        return "The record of an update of the game's files, " + waiting.file +
               ", is not a file an update wrote: the game's files may be half updated and the game does not "
               "start on them. Remove it from the game's folder, then install the update again.";
    if (waiting.damaged)
        return "The record of an update of the game's files, " + waiting.file +
               ", is damaged: the game's files may be half updated and the game does not start on them. "
               "Install the update again, or put the game's files back and remove that hidden file.";
    // Only the player can clear what the update did not make; without its journal the update can
    // be installed again over the files as they are.
    if (!waiting.journal.empty())
        return "An update of the game's files could not be finished: " + waiting.file +
               " can never be put back or taken out, for nothing shows that what stands there is what the "
               "update kept or wrote. "
               "Remove the hidden file " +
               waiting.journal +
               " from the game's folder (its files stay as they are now), then install the update again.";
    return "An update of the game's files could not be finished: " + waiting.file +
           " could not be put back yet, and the game does not start on half updated files. The old files "
           "come back at the next start once the disk lets them be written.";
}
