#include "platform/ReplaceSet.h"

#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

const char kJournal[] = ".replace.journal";
const char kMagic[] = "replace-set 1";

// A set is staged (new files written beside their targets), then replacing (old files kept,
// targets being replaced), then done (the new files and record in place).
enum class Phase { Staging, Replacing, Done };

struct Journal {
    Phase phase = Phase::Staging;
    bool hasRecord = false;
    int root = 0;
    std::string key, name;
    bool hadValue = false;
    std::string oldValue, newValue;
    std::vector<ReplaceSet::Entry> entries;
};

HKEY RootOf(int index) {
    return index == 1 ? HKEY_CURRENT_USER : index == 2 ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
}

int IndexOf(HKEY root) {
    return root == HKEY_CURRENT_USER ? 1 : root == HKEY_LOCAL_MACHINE ? 2 : 0;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "x"; // never empty, so the fields always split
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> Unhex(const std::string& text) {
    if (text.empty() || text[0] != 'x' || text.size() % 2 == 0) return std::nullopt;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (size_t i = 1; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

fs::path JournalPath(const fs::path& folder) {
    return folder / kJournal;
}

bool WriteJournal(const fs::path& folder, const Journal& j) {
    std::ostringstream out;
    const char* phase = j.phase == Phase::Done        ? "done"
                        : j.phase == Phase::Replacing ? "replacing"
                                                      : "staging";
    out << kMagic << "\nstate " << phase << "\n";
    if (j.hasRecord)
        out << "record " << j.root << ' ' << Hex(j.key) << ' ' << Hex(j.name) << ' ' << int(j.hadValue) << ' '
            << Hex(j.oldValue) << ' ' << Hex(j.newValue) << "\n";
    for (const auto& e : j.entries)
        out << "file " << int(e.hadOld) << ' ' << Hex(e.target.lexically_relative(folder).string()) << ' '
            << Hex(e.temp.lexically_relative(folder).string()) << ' '
            << Hex(e.kept.lexically_relative(folder).string()) << "\n";
    const std::string text = out.str();
    return WriteFileAtomicAt(JournalPath(folder).string(), text.data(), text.size());
}

// A journal read back whole, or none when it is not one of ours.
std::optional<Journal> ReadJournal(const fs::path& folder, const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return std::nullopt;
    Journal j;
    if (!std::getline(in, line)) return std::nullopt;
    if (line == "state done")
        j.phase = Phase::Done;
    else if (line == "state replacing")
        j.phase = Phase::Replacing;
    else if (line != "state staging")
        return std::nullopt;
    // A path of the journal never leaves the folder.
    auto inside = [&](const std::string& hex) -> std::optional<fs::path> {
        const auto relative = Unhex(hex);
        if (!relative || relative->empty()) return std::nullopt;
        const fs::path p = fs::path(*relative).lexically_normal();
        if (p.is_absolute() || p.empty() || *p.begin() == "..") return std::nullopt;
        return folder / p;
    };
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "record") {
            std::string key, name, oldValue, newValue;
            int had = 0;
            if (!(fields >> j.root >> key >> name >> had >> oldValue >> newValue)) return std::nullopt;
            const auto k = Unhex(key), n = Unhex(name), o = Unhex(oldValue), v = Unhex(newValue);
            if (!k || !n || !o || !v) return std::nullopt;
            j.hasRecord = true;
            j.key = *k;
            j.name = *n;
            j.hadValue = had != 0;
            j.oldValue = *o;
            j.newValue = *v;
        } else if (kind == "file") {
            int had = 0;
            std::string target, temp, kept;
            if (!(fields >> had >> target >> temp >> kept)) return std::nullopt;
            ReplaceSet::Entry e;
            const auto t = inside(target), m = inside(temp), k = inside(kept);
            if (!t || !m || !k) return std::nullopt;
            e.target = *t;
            e.temp = *m;
            e.kept = *k;
            e.hadOld = had != 0;
            j.entries.push_back(e);
        } else {
            return std::nullopt;
        }
    }
    return j;
}

bool Gone(const fs::path& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool Exists(const fs::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void SyncFolders(const std::vector<ReplaceSet::Entry>& entries, const fs::path& folder) {
    std::set<std::string> folders{folder.string()};
    for (const auto& e : entries)
        folders.insert(e.target.parent_path().string());
    for (const auto& f : folders)
        SyncFolder(f);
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

// The record's value now: none when it is absent.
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

bool RemoveJournal(const fs::path& folder) {
    const bool gone = Gone(JournalPath(folder));
    SyncFolder(folder.string());
    return gone;
}

// Every old file and the old record back, the new and kept copies gone; the journal goes last, so
// a kill on the way leaves it for the next start to do again.
bool Undo(const fs::path& folder, const Journal& j) {
    bool whole = true;
    for (auto e = j.entries.rbegin(); e != j.entries.rend(); ++e) {
        if (e->hadOld) {
            // Before its own replacement the kept copy is a second name of the target: the rename
            // then changes nothing and the copy is simply dropped.
            if (Exists(e->kept) && ::rename(e->kept.c_str(), e->target.c_str()) != 0) whole = false;
            whole &= Gone(e->kept);
        } else if (!Exists(e->temp)) {
            whole &= Gone(e->target); // put there by this set
        }
        whole &= Gone(e->temp);
    }
    if (j.hasRecord) whole &= SetRecord(RootOf(j.root), j.key, j.name, j.hadValue ? &j.oldValue : nullptr);
    SyncFolders(j.entries, folder);
    return whole && RemoveJournal(folder);
}

// Before the first target is touched only the new files written beside them (and any kept copy
// made so far) are there to drop.
bool Discard(const fs::path& folder, const Journal& j) {
    bool whole = true;
    for (const auto& e : j.entries) {
        whole &= Gone(e.temp);
        whole &= Gone(e.kept);
    }
    SyncFolders(j.entries, folder);
    return whole && RemoveJournal(folder);
}

// After the commit point only the kept copies are left to drop.
bool Tidy(const fs::path& folder, const Journal& j) {
    bool whole = true;
    for (const auto& e : j.entries) {
        whole &= Gone(e.kept);
        whole &= Gone(e.temp);
    }
    SyncFolders(j.entries, folder);
    return whole && RemoveJournal(folder);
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

// A journal's own temporary file that a kill left before it was renamed into place.
void SweepJournalTemps(const fs::path& folder) {
    const std::string prefix = std::string(kJournal) + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) Gone(it->path());
}

void RecoverLocked(const fs::path& folder) {
    SweepJournalTemps(folder);
    std::ifstream in(JournalPath(folder), std::ios::binary);
    if (!in) return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto journal = ReadJournal(folder, text);
    if (!journal) {
        std::fprintf(
            stderr,
            "The file \"%s\" of an interrupted update is damaged; the files it names are left as they are\n",
            JournalPath(folder).c_str());
        return;
    }
    const bool finished = journal->phase == Phase::Done        ? Tidy(folder, *journal)
                          : journal->phase == Phase::Replacing ? Undo(folder, *journal)
                                                               : Discard(folder, *journal);
    if (!finished)
        std::fprintf(
            stderr,
            "An interrupted update in \"%s\" could not be finished; it is tried again at the next start\n",
            folder.c_str());
}

mode_t ModeFor(const fs::path& target, bool program) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return (st.st_mode & 07777) | S_IWUSR;
    return program ? 0755 : 0644;
}

bool WriteTemp(const fs::path& temp, const uint8_t* data, size_t size, mode_t mode) {
    Gone(temp); // a stale one, or a link planted in its place
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
    if (!whole) Gone(temp);
    return whole;
}

// A second name of the old file, or a flushed copy where the disk takes no links.
bool Keep(const fs::path& target, const fs::path& kept) {
    Gone(kept);
    if (::link(target.c_str(), kept.c_str()) == 0) return true;
    std::ifstream in(target, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    struct stat st;
    return ::stat(target.c_str(), &st) == 0 &&
           WriteTemp(kept, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), st.st_mode & 07777);
}

fs::path Beside(const fs::path& target, const char* ending) {
    std::string name = ".";
    name += target.filename().string();
    name += ending;
    return target.parent_path() / name;
}

} // namespace

ReplaceSet::ReplaceSet(fs::path folder) : folder_(std::move(folder)) {
    lock_ = LockFolder(folder_);
    if (lock_ >= 0) RecoverLocked(folder_);
}

ReplaceSet::~ReplaceSet() {
    if (!entries_.empty()) {
        Journal j;
        j.entries = entries_;
        Discard(folder_, j);
    }
    if (lock_ >= 0) ::close(lock_);
}

bool ReplaceSet::Stage(const fs::path& target, const uint8_t* data, size_t size, bool program) {
    if (!IsOpen()) return false;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    Entry e;
    e.target = target;
    e.temp = Beside(target, ".update");
    e.kept = Beside(target, ".old");
    e.program = program;
    // Listed before it is written, so that a kill while it is written leaves nothing unlisted.
    entries_.push_back(e);
    Journal j;
    j.entries = entries_;
    return WriteJournal(folder_, j) && WriteTemp(e.temp, data, size, ModeFor(target, program));
}

bool ReplaceSet::Commit(const VersionRecord* record) {
    if (!IsOpen()) return false;
    Journal j;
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
    for (auto& e : entries_) {
        struct stat st;
        e.hadOld = ::lstat(e.target.c_str(), &st) == 0;
        if (e.hadOld && (!S_ISREG(st.st_mode) || !Keep(e.target, e.kept))) return false;
    }
    j.entries = entries_;
    SyncFolders(entries_, folder_);
    j.phase = Phase::Replacing;
    if (!WriteJournal(folder_, j)) return false;
    // From here a kill leaves the journal: the next start gives the old files back.
    entries_.clear();
    bool whole = true;
    for (const auto& e : j.entries) {
        if (::rename(e.temp.c_str(), e.target.c_str()) != 0) {
            whole = false;
            break;
        }
    }
    SyncFolders(j.entries, folder_);
    if (whole && record) whole = SetRecord(record->root, record->key, record->name, &record->value);
    if (whole) {
        j.phase = Phase::Done;
        whole = WriteJournal(folder_, j);
    }
    if (!whole) {
        j.phase = Phase::Replacing;
        Undo(folder_, j);
        return false;
    }
    Tidy(folder_, j);
    return true;
}

void RecoverReplaceSet(const fs::path& folder) {
    const int lock = LockFolder(folder);
    if (lock < 0) return;
    RecoverLocked(folder);
    ::close(lock);
}

} // namespace platform
