#include "platform/ReplaceSteps.h"

#include "platform/AtomicTemps.h"
#include "platform/Files.h"
#include "platform/ReplaceSet.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::replacing {

namespace {

// The set the installer's journal ".replace.journal" belongs to, named in its own words.
const char kInstallerSet[] = "replace";

bool Gone(const fs::path& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool ClearBelow(const fs::path& path, int depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return Gone(path);
    if (depth > 16) return false;
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        ::closedir(d);
    }
    bool whole = true;
    for (const auto& name : names)
        whole &= ClearBelow(path / name, depth + 1);
    return whole && (::rmdir(path.c_str()) == 0 || errno == ENOENT);
}

// Gone only once its folder is on the disk without it: else a power cut would bring it back and
// the set be finished twice.
bool RemoveJournal(const fs::path& folder, const std::string& set) {
    const bool gone = Gone(JournalPath(folder, set));
    return SyncFolder(folder.string()) && gone;
}

// A file the set made is a regular file; anything else at its name (a folder, a link, a device)
// is not the set's and is left as it is.
bool IsRegular(const fs::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool GoneIfTheSets(const fs::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && Gone(path);
}

void NoteBlocker(const fs::path& path, bool& whole, Outcome& outcome) {
    whole = false;
    if (outcome.blocker.empty()) outcome.blocker = path;
}

// Drops a scratch file of the set, noting the first one that stays.
void Drop(const fs::path& path, bool& whole, Outcome& outcome) {
    if (!GoneIfTheSets(path)) NoteBlocker(path, whole, outcome);
}

// The set's scratch or keep folder goes with the files in it; one holding anything but files is
// not the set's alone and stays whole. A non-folder at its name goes (a link itself, never
// followed).
bool DropOwnFolder(const fs::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return Gone(path);
    std::vector<std::string> names;
    DIR* d = ::opendir(path.c_str());
    if (!d) return false;
    bool plain = true;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        plain &= IsRegular(path / name);
        names.push_back(name);
    }
    ::closedir(d);
    if (!plain) return false;
    bool whole = true;
    for (const auto& name : names)
        whole &= Gone(path / name);
    return whole && (::rmdir(path.c_str()) == 0 || errno == ENOENT);
}

void DropFolder(const fs::path& path, bool& whole, Outcome& outcome) {
    if (!DropOwnFolder(path)) NoteBlocker(path, whole, outcome);
}

void DropFolders(const Journal& j, bool& whole, Outcome& outcome) {
    if (j.scratch.empty()) return;
    DropFolder(j.scratch, whole, outcome);
    DropFolder(j.keep, whole, outcome);
}

// Once every file of the set is dealt with: the scratch folders go, then the journal; the set is
// finished only when nothing of it stays.
Outcome DropScratchAndJournal(const fs::path& folder, const std::string& set, const Journal& j, bool whole,
                              Outcome o) {
    DropFolders(j, whole, o);
    SyncFolders(folder, j);
    if (whole && !RemoveJournal(folder, set) && o.blocker.empty()) o.blocker = JournalPath(folder, set);
    o.finished = whole && o.blocker.empty();
    return o;
}

Outcome Discard(const fs::path& folder, const std::string& set, const Journal& j) {
    Outcome o;
    bool whole = true, back = true;
    for (const auto& e : j.entries) {
        Drop(e.staged, whole, o);
        // Nothing was replaced yet, but a target lost since has its old file only in its kept copy:
        // one that cannot go back stays for the next try.
        if (IsRegular(e.kept) && !Exists(e.target)) {
            if (MoveOnto(e.kept, e.target)) continue;
            back = false;
            NoteBlocker(e.target, whole, o);
            continue;
        }
        Drop(e.kept, whole, o);
    }
    if (back) return DropScratchAndJournal(folder, set, j, whole, o);
    // Journalled as a put-back, so that the set waits and the next recovery tries again; every
    // target counts as one with an old file, so that none is taken for a file the set added.
    Journal waiting = j;
    waiting.phase = Phase::Replacing;
    waiting.hasRecord = false;
    for (auto& e : waiting.entries)
        e.hadOld = true;
    SyncFolders(folder, j);
    WriteJournal(folder, set, waiting);
    return o;
}

// Whether a target the set added holds what the set wrote: a writer's own is read whole, a
// leftover's within the look's bound.
bool HoldsWritten(const fs::path& target, const Written& written, Whose whose, LeftoverLook& look) {
    return whose == Whose::Own ? WrittenNow(target) == written : look.Holds(target, written);
}

// Every old file and the old record back. A kept copy goes only once it is back over its target
// (or the target never changed); one that cannot be put back stays, with the journal, for the next
// try. A file the set added goes while it holds what the set wrote; any other stays, and so does
// the journal, naming it.
Outcome Undo(const fs::path& folder, const std::string& set, const Journal& j, Whose whose) {
    Outcome o;
    bool back = true, tidy = true;
    LeftoverLook look;
    const auto holds = [&](const fs::path& target) {
        return [&, target](const Written& w) { return HoldsWritten(target, w, whose, look); };
    };
    for (auto e = j.entries.rbegin(); e != j.entries.rend(); ++e) {
        if (e->hadOld) {
            // Never moved in, the target is still the old file. Else the old file goes back, also
            // over a target that was never replaced but lost since: the kept copy is its last.
            if (Exists(e->kept) && SameFile(e->kept, e->target)) {
                Drop(e->kept, tidy, o);
            } else if (Exists(e->kept) && (!IsRegular(e->kept) || !MoveOnto(e->kept, e->target))) {
                back = false;
                o.blocker = e->target;
            }
        } else if (!Exists(e->staged) && Exists(e->target) &&
                   !(IsRegular(e->target) && TakesOut(*e, holds(e->target)) && Gone(e->target))) {
            back = false; // put there by this set, or not shown to be
            o.blocker = e->target;
        }
        Drop(e->staged, tidy, o);
    }
    if (j.hasRecord) {
        // The record is written after every move: where it is still the old one nothing is written.
        const auto now = ReadRecord(RootOf(j.root), j.key, j.name);
        const bool old = j.hadValue ? now == j.oldValue : !now;
        if (!old && !SetRecord(RootOf(j.root), j.key, j.name, j.hadValue ? &j.oldValue : nullptr))
            back = false;
    }
    // The journal goes only once the renames back are on the disk.
    back &= SyncFolders(folder, j);
    if (!j.scratch.empty()) DropFolder(j.scratch, tidy, o);
    // The keep goes only with every old file back.
    if (!back) return o;
    if (!j.keep.empty()) DropFolder(j.keep, tidy, o);
    if (tidy) {
        o.finished = RemoveJournal(folder, set);
        if (!o.finished) o.blocker = JournalPath(folder, set);
        return o;
    }
    // Every old file is back: what is left is scratch, as before any target was touched.
    Journal staging = j;
    staging.phase = Phase::Staging;
    staging.hasRecord = false;
    WriteJournal(folder, set, staging);
    return o;
}

// After the commit point only the kept copies and the scratch are left to drop.
Outcome Tidy(const fs::path& folder, const std::string& set, const Journal& j) {
    Outcome o;
    bool whole = true;
    for (const auto& e : j.entries) {
        Drop(e.kept, whole, o);
        Drop(e.staged, whole, o);
    }
    return DropScratchAndJournal(folder, set, j, whole, o);
}

// The installer's own words for its journal; the others' are named as the files they are.
void SayDamaged(const fs::path& journal, const std::string& set) {
    if (set == kInstallerSet)
        std::fprintf(
            stderr,
            "The file \"%s\" of an interrupted update is damaged; the files it names are left as they "
            "are\n",
            journal.c_str());
    else
        std::fprintf(
            stderr,
            "The journal \"%s\" of files replaced together is damaged; the files it names are left as "
            "they are, and no files of its folder are replaced together while it lies there: remove it "
            "to go on with them as they are\n",
            journal.c_str());
}

// A set that can never be finished is named with the way on: its journal removed by hand, its
// files stay as they are.
void SayStuck(const fs::path& folder, const std::string& set, const fs::path& stuck) {
    if (set == kInstallerSet)
        std::fprintf(stderr,
                     "An interrupted update in \"%s\" could not be finished: \"%s\" can never be put back "
                     "or taken out, for nothing shows that what stands there is what the update kept or "
                     "wrote. The game's files are left as they are: remove the hidden file \"%s\", then "
                     "install the update again\n",
                     folder.c_str(), stuck.c_str(), JournalPath(folder, set).c_str());
    else
        std::fprintf(stderr,
                     "Files replaced together in \"%s\" (\"%s\") could not be put back: \"%s\" can never "
                     "be put back or taken out, for nothing shows that what stands there is what the set "
                     "kept or wrote. They are left as they are: remove the hidden file \"%s\" to go on "
                     "with them\n",
                     folder.c_str(), set.c_str(), stuck.c_str(), JournalPath(folder, set).c_str());
}

void SayUnfinished(const fs::path& folder, const std::string& set) {
    if (set == kInstallerSet)
        std::fprintf(
            stderr,
            "An interrupted update in \"%s\" could not be finished; it is tried again at the next start\n",
            folder.c_str());
    else
        std::fprintf(stderr,
                     "Files replaced together in \"%s\" (\"%s\") could not be put in place or back; they are "
                     "tried again at the next start\n",
                     folder.c_str(), set.c_str());
}

} // namespace

namespace {

void (*moveHook)(int) = nullptr;
int moves = 0;

} // namespace

bool MoveOnto(const fs::path& from, const fs::path& to) {
    if (moveHook) moveHook(++moves);
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void RestartMoveCount() {
    moves = 0;
}

bool Exists(const fs::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat sa, sb;
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool Clear(const fs::path& path) {
    return ClearBelow(path, 0);
}

bool WriteStaged(const fs::path& path, const uint8_t* data, size_t size, mode_t mode) {
    if (!Clear(path)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool whole = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; whole && done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            whole = false;
        else
            done += static_cast<size_t>(n);
    }
    whole &= ::fsync(fd) == 0;
    whole &= ::close(fd) == 0;
    if (!whole) Gone(path);
    return whole;
}

mode_t ModeFor(const fs::path& target, bool program) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return (st.st_mode & 07777) | S_IWUSR;
    return program ? 0755 : 0644;
}

bool Keep(const fs::path& target, const fs::path& kept) {
    if (!Clear(kept)) return false;
    if (::link(target.c_str(), kept.c_str()) == 0) return true;
    std::ifstream in(target, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    struct stat st;
    return ::stat(target.c_str(), &st) == 0 &&
           WriteStaged(kept, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                       st.st_mode & 07777);
}

bool SyncFolders(const fs::path& folder, const Journal& j) {
    std::set<std::string> folders{folder.string()};
    for (const auto& e : j.entries)
        folders.insert(e.target.parent_path().string());
    for (const fs::path& own : {j.scratch, j.keep})
        if (!own.empty() && Exists(own)) folders.insert(own.string());
    bool synced = true;
    for (const auto& f : folders)
        synced &= SyncFolder(f);
    return synced;
}

HKEY RootOf(int index) {
    return index == 1 ? HKEY_CURRENT_USER : index == 2 ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
}

int IndexOf(HKEY root) {
    return root == HKEY_CURRENT_USER ? 1 : root == HKEY_LOCAL_MACHINE ? 2 : 0;
}

bool SetRecord(HKEY root, const std::string& key, const std::string& name, const std::string* value) {
    HKEY k = nullptr;
    if (!value) {
        if (RegOpenKeyA(root, key.c_str(), &k) != ERROR_SUCCESS) return true;
        const long r = RegDeleteValueA(k, name.c_str());
        RegCloseKey(k);
        return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    }
    if (RegCreateKeyA(root, key.c_str(), &k) != ERROR_SUCCESS) return false;
    const long r = RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const uint8_t*>(value->data()),
                                  static_cast<uint32_t>(value->size()));
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

std::optional<std::string> ReadRecord(HKEY root, const std::string& key, const std::string& name) {
    HKEY k = nullptr;
    if (RegOpenKeyA(root, key.c_str(), &k) != ERROR_SUCCESS) return std::nullopt;
    uint32_t size = 0, type = 0;
    std::optional<std::string> value;
    if (RegQueryValueExA(k, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string bytes(size, '\0');
        if (RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<uint8_t*>(bytes.data()),
                             &size) == ERROR_SUCCESS)
            value = bytes.substr(0, size);
    }
    RegCloseKey(k);
    return value;
}

Outcome Finish(const fs::path& folder, const std::string& set, const Journal& journal, Whose whose) {
    switch (journal.phase) {
    case Phase::Done:
        return Tidy(folder, set, journal);
    case Phase::Replacing:
        return Undo(folder, set, journal, whose);
    case Phase::Staging:
        break;
    }
    return Discard(folder, set, journal);
}

fs::path NeverFinished(const Journal& journal, LeftoverLook& look) {
    if (journal.phase == Phase::Replacing)
        for (const Entry& e : journal.entries) {
            const auto holds = [&](const Written& w) { return look.Holds(e.target, w); };
            if (e.hadOld ? Exists(e.kept) && !IsRegular(e.kept)
                         : !Exists(e.staged) && Exists(e.target) && !TakesOut(e, holds))
                return e.target;
        }
    // A folder of the set holding a folder, a link or a device is not the set's alone: it stays.
    for (const fs::path& own : {journal.scratch, journal.keep}) {
        if (own.empty()) continue;
        DIR* d = ::opendir(own.c_str());
        if (!d) continue;
        bool plain = true;
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") plain = plain && IsRegular(own / name);
        }
        ::closedir(d);
        if (!plain) return own;
    }
    return {};
}

int LockFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::map<std::string, Outcome> RecoverLocked(const fs::path& folder) {
    std::map<std::string, Outcome> outcomes;
    LeftoverLook look;
    SweepAtomicTemps(folder.string());
    for (const std::string& set : JournalledSets(folder)) {
        Journal journal;
        if (ReadJournal(folder, set, journal) != Found::Whole) {
            SayDamaged(JournalPath(folder, set), set);
            outcomes[set] = {false, JournalPath(folder, set)};
            continue;
        }
        std::set<std::string> folders;
        for (const auto& e : journal.entries)
            folders.insert(e.target.parent_path().string());
        const Outcome outcome = Finish(folder, set, journal, Whose::Leftover);
        outcomes[set] = outcome;
        for (const auto& f : folders)
            SweepAtomicTemps(f);
        if (outcome.finished) continue;
        // What the journal says now: a try that can never succeed is named with the way on.
        Journal left;
        const fs::path stuck =
            ReadJournal(folder, set, left) == Found::Whole ? NeverFinished(left, look) : fs::path();
        if (stuck.empty())
            SayUnfinished(folder, set);
        else
            SayStuck(folder, set, stuck);
    }
    return outcomes;
}

} // namespace platform::replacing

void platform::SetReplaceRenameHook(void (*hook)(int number)) {
    replacing::moveHook = hook;
}
