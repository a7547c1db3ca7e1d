#include "platform/ReplaceSet.h"

#include "platform/AtomicTemps.h"
#include "platform/Files.h"
#include "platform/ReplaceSteps.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

using namespace replacing;

namespace {

const char kInstallerSet[] = "replace";

// The folder as journals name it: plain, without a separator at its end.
fs::path Plain(const fs::path& folder) {
    fs::path plain = folder.lexically_normal();
    if (!plain.has_filename() && plain.has_parent_path() && plain != plain.root_path())
        plain = plain.parent_path();
    return plain;
}

bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Every folder from the set's folder down to the target's is a real one: a journal naming a path
// through a link is not obeyed, so none is written.
bool RealFoldersDownTo(const fs::path& folder, const fs::path& relative) {
    fs::path at = folder;
    for (auto part = relative.begin(); part != relative.end() && std::next(part) != relative.end(); ++part) {
        at /= *part;
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

} // namespace

ReplaceSet::ReplaceSet(fs::path folder) : ReplaceSet(std::move(folder), kInstallerSet) {}

ReplaceSet::ReplaceSet(fs::path folder, std::string name) : folder_(Plain(folder)), name_(std::move(name)) {
    kind_ = folder_.empty() || !PlainName(name_) ? Kind::None : KindOf(PlaceOf(folder_), name_);
    // A set is made only where its kind lives, so that its journal is one the readers obey.
    if (kind_ == Kind::None) {
        failed_ = folder_;
        return;
    }
    lock_ = LockFolder(folder_);
    if (lock_ < 0) {
        failed_ = folder_;
        return;
    }
    const auto outcomes = RecoverLocked(folder_);
    const fs::path journal = JournalPath(folder_, name_);
    replacing::Journal earlier;
    const Found found = ReadJournal(folder_, name_, earlier);
    // An earlier replacement of this set that could not be finished is never written over.
    if (found == Found::Whole) {
        const auto o = outcomes.find(name_);
        failed_ = o != outcomes.end() && !o->second.blocker.empty() ? o->second.blocker : journal;
        return;
    }
    // A damaged journal was told by the recovery: this set's own takes its place where the disk
    // lets a file be renamed over it. Nothing else at its name is removed: a folder there stays,
    // and the set's first journal fails naming it.
    RestartMoveCount();
    open_ = true;
}

ReplaceSet::~ReplaceSet() {
    if (open_ && journalled_ && !committed_) {
        journal_.phase = Phase::Staging;
        Finish(folder_, name_, journal_, Whose::Own);
    }
    if (lock_ >= 0) ::close(lock_);
}

bool ReplaceSet::Fail(const fs::path& where) {
    failed_ = where;
    return false;
}

bool ReplaceSet::WriteOwnJournal(Phase phase) {
    journal_.phase = phase;
    journalled_ = true;
    return WriteJournal(folder_, name_, journal_) || Fail(JournalPath(folder_, name_));
}

bool ReplaceSet::Stage(const fs::path& target, const uint8_t* data, size_t size, bool program) {
    // Only the installer's set writes its files beside their targets: a journal of another kind in
    // that form is not obeyed.
    if (!open_ || committed_ || kind_ != Kind::Installer) return false;
    const fs::path relative = target.lexically_normal().lexically_relative(folder_);
    if (!OwnTarget(kind_, name_, relative, false) || !RealFoldersDownTo(folder_, relative))
        return Fail(target);
    const fs::path t = folder_ / relative;
    struct stat st;
    if (::stat(t.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(t);
    auto e = std::find_if(journal_.entries.begin(), journal_.entries.end(),
                          [&](const Entry& x) { return x.target == t; });
    const Written written = WrittenOf(data, size);
    if (e == journal_.entries.end() || e->written != written) {
        // Listed before it is written, so that a kill while it is written leaves nothing unlisted.
        if (e == journal_.entries.end()) {
            journal_.entries.push_back(
                {t, BesideName(t, name_, ".update"), BesideName(t, name_, ".old"), false, program, {}});
            e = journal_.entries.end() - 1;
        }
        e->written = written;
        if (!WriteOwnJournal(Phase::Staging)) return false;
    }
    return WriteStaged(e->staged, data, size, ModeFor(t, program)) || Fail(e->staged);
}

std::optional<fs::path> ReplaceSet::OpenScratch() {
    // The installer's set writes beside its targets, never into folders of its own.
    if (!open_ || committed_ || kind_ == Kind::Installer) return std::nullopt;
    const fs::path scratch = ScratchFolder(folder_, name_);
    if (journal_.scratch.empty()) {
        journal_.scratch = scratch;
        journal_.keep = KeepFolder(folder_, name_);
        if (!WriteOwnJournal(Phase::Staging)) return std::nullopt;
    }
    if (!Clear(scratch) || ::mkdir(scratch.c_str(), 0755) != 0) {
        Fail(scratch);
        return std::nullopt;
    }
    return scratch;
}

bool ReplaceSet::TakeScratch(std::string_view last) {
    if (!open_ || committed_ || journal_.scratch.empty()) return false;
    DIR* d = ::opendir(journal_.scratch.c_str());
    if (!d) return Fail(journal_.scratch);
    std::vector<std::string> leaves;
    while (const dirent* e = ::readdir(d)) {
        const std::string leaf = e->d_name;
        struct stat st;
        // A temporary file a failed write could not delete is no file of the set.
        if (::lstat((journal_.scratch / leaf).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            !IsAtomicTempName(leaf))
            leaves.push_back(leaf);
    }
    ::closedir(d);
    std::sort(leaves.begin(), leaves.end());
    std::stable_partition(leaves.begin(), leaves.end(),
                          [&](const std::string& leaf) { return leaf != last; });
    for (const std::string& leaf : leaves) {
        const fs::path target = folder_ / leaf;
        // A journal naming another's file or a hidden one (the sets' own) is not obeyed.
        if (!OwnTarget(kind_, name_, leaf, false)) return Fail(target);
        if (std::any_of(journal_.entries.begin(), journal_.entries.end(),
                        [&](const Entry& x) { return x.target == target; }))
            continue;
        journal_.entries.push_back({target, journal_.scratch / leaf, journal_.keep / leaf, false, false, {}});
    }
    return WriteOwnJournal(Phase::Staging);
}

bool ReplaceSet::Commit(const VersionRecord* record) {
    if (!open_ || committed_) return false;
    committed_ = true;
    failed_.clear();
    replacing::Journal& j = journal_;
    // A set of the folder still waiting for its old files is never crossed: its put-back would
    // undo this one. A damaged journal may name any file of the folder: it counts as waiting.
    for (const std::string& other : JournalledSets(folder_)) {
        replacing::Journal theirs;
        if (other == name_) continue;
        if (ReadJournal(folder_, other, theirs) == Found::Damaged) {
            failed_ = JournalPath(folder_, other);
            return FinishAsTheDiskSays(false);
        }
        for (const Entry& t : theirs.entries)
            for (const Entry& e : j.entries)
                if (t.target.lexically_normal() == e.target.lexically_normal()) {
                    failed_ = JournalPath(folder_, other);
                    return FinishAsTheDiskSays(false);
                }
    }
    if (record && !KindRecord(kind_, IndexOf(record->root), record->key, record->name, record->value)) {
        failed_ = folder_;
        return FinishAsTheDiskSays(false);
    }
    if (record) {
        j.hasRecord = true;
        j.root = IndexOf(record->root);
        j.key = record->key;
        j.name = record->name;
        const auto old = ReadRecord(record->root, record->key, record->name);
        j.hadValue = old.has_value();
        j.oldValue = old.value_or(std::string());
        j.newValue = record->value;
    }
    for (Entry& e : j.entries) {
        struct stat st;
        e.hadOld = ::lstat(e.target.c_str(), &st) == 0;
        if (e.hadOld && !S_ISREG(st.st_mode)) {
            failed_ = e.target;
            return FinishAsTheDiskSays(false);
        }
        // A file the set adds is taken out by a put-back only while it holds what the set wrote.
        if (!e.hadOld && !e.written) e.written = WrittenNow(e.staged);
        if (!e.hadOld && !e.written) {
            failed_ = e.staged;
            return FinishAsTheDiskSays(false);
        }
    }
    if (!j.keep.empty() && (!Clear(j.keep) || ::mkdir(j.keep.c_str(), 0755) != 0)) {
        failed_ = j.keep;
        return FinishAsTheDiskSays(false);
    }
    for (const Entry& e : j.entries)
        if (!(e.hadOld ? Keep(e.target, e.kept) : Clear(e.kept))) {
            failed_ = e.kept;
            return FinishAsTheDiskSays(false);
        }
    if (!SyncFolders(folder_, j)) failed_ = folder_;
    if (!failed_.empty() || !WriteOwnJournal(Phase::Replacing)) return FinishAsTheDiskSays(false);
    // From here a kill leaves the journal: the next start gives the old files back.
    for (const Entry& e : j.entries)
        if (!MoveOnto(e.staged, e.target)) {
            failed_ = e.target;
            return FinishAsTheDiskSays(true);
        }
    if (!SyncFolders(folder_, j)) failed_ = folder_;
    if (failed_.empty() && record && !SetRecord(record->root, record->key, record->name, &record->value))
        failed_ = folder_;
    if (!failed_.empty() || !WriteOwnJournal(Phase::Done)) return FinishAsTheDiskSays(true);
    // A tidying that fails leaves the kept copies to the next recovery: the set is made.
    Finish(folder_, name_, j, Whose::Own);
    return true;
}

bool ReplaceSet::FinishAsTheDiskSays(bool renamed) {
    replacing::Journal disk;
    Found found = ReadJournal(folder_, name_, disk);
    // A done journal whose folder cannot be flushed may be lost with the power: the old set is put
    // back instead, where the disk lets that be journalled.
    if (found == Found::Whole && disk.phase == Phase::Done && !SyncFolder(folder_.string())) {
        replacing::Journal back = disk;
        back.phase = Phase::Replacing;
        WriteJournal(folder_, name_, back);
        found = ReadJournal(folder_, name_, disk);
    }
    // A done journal the disk reported failed is the commit point all the same.
    if (found == Found::Whole && disk.phase == Phase::Done) {
        Finish(folder_, name_, disk, Whose::Own);
        failed_.clear();
        return true;
    }
    Outcome o;
    if (found == Found::Whole) {
        o = Finish(folder_, name_, disk, Whose::Own);
    } else if (!renamed) {
        journal_.phase = Phase::Staging;
        o = Finish(folder_, name_, journal_, Whose::Own);
    } else {
        // The disk no longer says: the put-back is journalled afresh before it begins.
        journal_.phase = Phase::Replacing;
        if (WriteJournal(folder_, name_, journal_)) o = Finish(folder_, name_, journal_, Whose::Own);
    }
    if (failed_.empty()) failed_ = o.blocker;
    return false;
}

void RecoverReplaceSet(const fs::path& folder) {
    const fs::path plain = Plain(folder);
    const int lock = LockFolder(plain);
    if (lock < 0) return;
    RecoverLocked(plain);
    ::close(lock);
}

bool ReplaceSetWaiting(const fs::path& folder, std::string_view name) {
    replacing::Journal journal;
    const Found found = ReadJournal(Plain(folder), name, journal);
    return found == Found::Damaged || (found == Found::Whole && journal.phase == Phase::Replacing);
}

fs::path ReplaceSetStuckAt(const fs::path& folder, std::string_view name) {
    replacing::Journal journal;
    if (ReadJournal(Plain(folder), name, journal) != Found::Whole || journal.phase != Phase::Replacing)
        return {};
    LeftoverLook look;
    return NeverFinished(journal, look);
}

} // namespace platform
