#include "platform/Files.h"

#include "platform/AtomicTemps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// Compares two names as the game's file system did: ASCII letters without case, the trail byte of
// a double-byte character exactly.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (IsLeadByte(ca) && i + 1 < a.size()) {
            if (ca != cb || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (FoldAscii(ca) != FoldAscii(cb)) return false;
    }
    return true;
}

// Splits at "\" and "/", never inside a double-byte character.
std::vector<std::string> SplitComponents(const char* name) {
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = name; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (IsLeadByte(c) && p[1] != '\0') {
            current += *p;
            current += *++p;
            continue;
        }
        if (c == '\\' || c == '/') {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current += *p;
    }
    parts.push_back(current);
    return parts;
}

bool PathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir == "." ? name : dir + "/" + name;
}

// Folder listings kept between lookups: start-up asks for a hundred numbered palettes, most of
// them absent, and each miss would read the whole folder again. A listing serves again only while
// its folder shows the same change times, and only when those times were already some seconds old
// when it was read, so that no change can hide inside one tick of the file system's clock. Other
// programs' changes move the times; the game's own changes drop every listing as well.
constexpr time_t kSettledSeconds = 3;
constexpr size_t kKeptListings = 16;

struct Listing {
    dev_t device;
    ino_t inode;
    timespec modified, changed;
    std::vector<std::string> names;
};

struct Listings {
    std::mutex lock;
    std::vector<Listing> kept;
};

Listings& TheListings() {
    // Kept past the program's end: a lookup may still run on another thread while it ends.
    static Listings& listings = *new Listings;
    return listings;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Settled(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t latest = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    return latest <= now.tv_sec - kSettledSeconds;
}

void ForgetListings() {
    Listings& l = TheListings();
    std::lock_guard<std::mutex> guard(l.lock);
    l.kept.clear();
}

// The entry of names matching without case; the first in byte order when several do.
std::optional<std::string> BestMatch(const std::vector<std::string>& names, const std::string& wanted) {
    std::optional<std::string> best;
    for (const std::string& entry : names)
        if (SameNameIgnoringCase(entry, wanted) && (!best || entry < *best)) best = entry;
    return best;
}

// The entry of dir whose name matches without case; the first in byte order when several do.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& wanted) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    Listings& l = TheListings();
    {
        std::lock_guard<std::mutex> guard(l.lock);
        for (const Listing& k : l.kept)
            if (k.device == st.st_dev && k.inode == st.st_ino && SameTime(k.modified, st.st_mtim) &&
                SameTime(k.changed, st.st_ctim))
                return BestMatch(k.names, wanted);
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const char* entry = e->d_name;
        if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0) continue;
        names.emplace_back(entry);
    }
    ::closedir(d);
    std::optional<std::string> best = BestMatch(names, wanted);
    if (Settled(st)) {
        std::lock_guard<std::mutex> guard(l.lock);
        if (l.kept.size() >= kKeptListings) l.kept.erase(l.kept.begin());
        l.kept.push_back({st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, std::move(names)});
    }
    return best;
}

bool IsDirectoryPath(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A temporary file beside the target, readable like any file the game writes, held by its writer
// so that a sweep never takes it while it is written.
int MakeTempBeside(const std::string& target, std::string& tempPath) {
    ForgetListings();
    return MakeLockedTempBeside(target, tempPath);
}

// Flushes the folder that holds a file, so that a name made or renamed there stays after a crash.
bool SyncFolderOf(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    return SyncFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash));
}

// Text-mode streams: a cookie over the raw file that translates line ends.
struct TextStream {
    FILE* raw;
};

ssize_t TextRead(void* cookie, char* buffer, size_t size) {
    FILE* raw = static_cast<TextStream*>(cookie)->raw;
    size_t n = 0;
    while (n < size) {
        const int c = std::getc(raw);
        if (c == EOF) break;
        if (c == '\r') {
            const int next = std::getc(raw);
            if (next == '\n') {
                buffer[n++] = '\n';
                continue;
            }
            if (next != EOF) std::ungetc(next, raw);
        }
        buffer[n++] = static_cast<char>(c);
    }
    if (n == 0 && std::ferror(raw)) return -1;
    return static_cast<ssize_t>(n);
}

ssize_t TextWrite(void* cookie, const char* buffer, size_t size) {
    FILE* raw = static_cast<TextStream*>(cookie)->raw;
    for (size_t i = 0; i < size; ++i) {
        if (buffer[i] == '\n' && std::putc('\r', raw) == EOF) return 0;
        if (std::putc(buffer[i], raw) == EOF) return 0;
    }
    return static_cast<ssize_t>(size);
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    FILE* raw = static_cast<TextStream*>(cookie)->raw;
    if (::fseeko(raw, *offset, whence) != 0) return -1;
    *offset = ::ftello(raw);
    return 0;
}

int TextClose(void* cookie) {
    auto* stream = static_cast<TextStream*>(cookie);
    const int result = std::fclose(stream->raw);
    delete stream;
    return result;
}

} // namespace

std::optional<std::string> ResolvePath(const char* name) {
    if (!name || !*name) return std::nullopt;
    if (name[0] == '\\' || name[0] == '/') return std::nullopt;
    if (std::strchr(name, ':')) return std::nullopt; // a drive or a stream name

    std::vector<std::string> wanted;
    for (auto& part : SplitComponents(name)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        wanted.push_back(std::move(part));
    }
    if (wanted.empty()) return std::string(".");

    std::string path = ".";
    bool found = true; // once a component is missing, nothing below it can exist
    for (const auto& part : wanted) {
        std::string chosen = part;
        if (found && !PathExists(Join(path, part))) {
            if (auto entry = FindEntry(path, part)) {
                chosen = *entry;
            } else {
                found = false;
            }
        }
        path = Join(path, chosen);
    }
    return path;
}

HFILE _lopen(const char* name, int mode) {
    const auto path = ResolvePath(name);
    if (!path) return HFILE_ERROR;
    int flags = O_RDONLY;
    switch (mode & 0x3) {
    case OF_READ:
        flags = O_RDONLY;
        break;
    case OF_WRITE:
        flags = O_WRONLY;
        break;
    case OF_READWRITE:
        flags = O_RDWR;
        break;
    default:
        return HFILE_ERROR;
    }
    const int fd = ::open(path->c_str(), flags | O_CLOEXEC);
    if (fd < 0) return HFILE_ERROR;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return HFILE_ERROR;
    }
    return fd;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const char* name, size_t limit) {
    const HFILE file = _lopen(name, OF_READ);
    if (file == HFILE_ERROR) return std::nullopt;
    std::vector<uint8_t> bytes;
    const int32_t end = _llseek(file, 0, FILE_END);
    bool good = end >= 0 && size_t(end) <= limit && _llseek(file, 0, FILE_BEGIN) == 0;
    if (good) {
        bytes.resize(size_t(end));
        good = bytes.empty() || _lread(file, bytes.data(), uint32_t(bytes.size())) == bytes.size();
    }
    _lclose(file);
    if (!good) return std::nullopt;
    return bytes;
}

uint32_t _lread(HFILE file, void* buffer, uint32_t count) {
    auto* p = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(file, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return static_cast<uint32_t>(HFILE_ERROR);
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint32_t _lwrite(HFILE file, const void* buffer, uint32_t count) {
    // A write of nothing ends the file at the current position, as the old handle calls did.
    if (count == 0) {
        const off_t here = ::lseek(file, 0, SEEK_CUR);
        if (here < 0 || ::ftruncate(file, here) != 0) return static_cast<uint32_t>(HFILE_ERROR);
        return 0;
    }
    if (!WriteAll(file, buffer, count)) return static_cast<uint32_t>(HFILE_ERROR);
    return count;
}

int32_t _llseek(HFILE file, int32_t offset, int origin) {
    int whence;
    switch (origin) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        return HFILE_ERROR;
    }
    const off_t pos = ::lseek(file, offset, whence);
    if (pos < 0 || pos > INT32_MAX) return HFILE_ERROR;
    return static_cast<int32_t>(pos);
}

HFILE _lclose(HFILE file) {
    return (file >= 0 && ::close(file) == 0) ? 0 : HFILE_ERROR;
}

FILE* fopen(const char* name, const char* mode) {
    const auto path = ResolvePath(name);
    if (!path || !mode) return nullptr;
    std::string rawMode;
    bool binary = false;
    for (const char* m = mode; *m; ++m) {
        if (*m == 'b') binary = true;
        if (*m != 't' && *m != 'b') rawMode += *m;
    }
    rawMode += 'b';
    if (rawMode.find_first_of("wa+") != std::string::npos) ForgetListings();
    FILE* raw = std::fopen(path->c_str(), rawMode.c_str());
    if (!raw || binary) return raw;
    auto* stream = new TextStream{raw};
    rawMode.pop_back();
    FILE* text = ::fopencookie(stream, rawMode.c_str(), {TextRead, TextWrite, TextSeek, TextClose});
    if (!text) {
        std::fclose(raw);
        delete stream;
    }
    return text;
}

bool FileExists(const char* name) {
    const auto path = ResolvePath(name);
    struct stat st;
    return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const char* name) {
    const auto path = ResolvePath(name);
    return path && IsDirectoryPath(*path);
}

bool DeleteFile(const char* name) {
    const auto path = ResolvePath(name);
    ForgetListings();
    return path && ::unlink(path->c_str()) == 0;
}

bool RenameFile(const char* from, const char* to) {
    const auto source = ResolvePath(from);
    const auto target = ResolvePath(to);
    ForgetListings();
    return source && target && std::rename(source->c_str(), target->c_str()) == 0;
}

bool CreateDirectory(const char* name) {
    const auto path = ResolvePath(name);
    if (!path) return false;
    ForgetListings();
    ::mkdir(path->c_str(), 0755);
    return IsDirectoryPath(*path);
}

bool RemoveDirectory(const char* name) {
    const auto path = ResolvePath(name);
    ForgetListings();
    return path && *path != "." && ::rmdir(path->c_str()) == 0;
}

std::vector<DirectoryEntry> ListDirectory(const char* name) {
    std::vector<DirectoryEntry> entries;
    const auto path = ResolvePath(name);
    if (!path) return entries;
    DIR* d = ::opendir(path->c_str());
    if (!d) return entries;
    while (dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        entries.push_back({entry, IsDirectoryPath(Join(*path, entry))});
    }
    ::closedir(d);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

namespace {

// Flushes the temporary file, closes it and renames it over the target, then flushes the folder so
// that the rename outlives a crash as well. On any failure the temporary file goes and the target
// keeps its old bytes.
bool CommitTemp(int fd, const std::string& temp, const std::string& target) {
    const bool synced = ::fsync(fd) == 0;
    // The lock stays on the file until it has its name.
    const int held = ::dup(fd);
    const bool closed = ::close(fd) == 0;
    ForgetListings();
    const bool renamed = synced && closed && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!renamed) ::unlink(temp.c_str());
    if (held >= 0) ::close(held);
    // A new name whose folder was not flushed may be lost with the power: not written for sure.
    return renamed && SyncFolderOf(target);
}

bool ReplaceWithBytes(const std::string& target, const void* data, size_t size) {
    if (target.empty() || IsDirectoryPath(target)) return false;
    std::string temp;
    const int fd = MakeTempBeside(target, temp);
    if (fd < 0) return false;
    if (!WriteAll(fd, data, size)) {
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    return CommitTemp(fd, temp, target);
}

} // namespace

bool WriteFileAtomic(const char* name, const void* data, size_t size) {
    const auto path = ResolvePath(name);
    return path && ReplaceWithBytes(*path, data, size);
}

bool WriteFileAtomicAt(const std::string& path, const void* data, size_t size) {
    return ReplaceWithBytes(path, data, size);
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool AppendFileWhole(const char* name, const void* data, size_t size) {
    const auto path = ResolvePath(name);
    return path && AppendFileWholeAt(*path, data, size);
}

namespace {

// A log's record is a line of text: it holds no zero byte. An append writes its record without the
// first byte, then that byte, so a record left part-way by a full disk whose cut failed, or by a
// kill before the cut, begins with a hole that reads as a zero byte.
constexpr size_t kLongestRecord = 64 * 1024;

bool WriteAllAt(int fd, const uint8_t* p, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

// Where the whole records end: at the zero byte a record left part-way begins with, or, before a
// line-ended record, after the last line end (what an earlier version left cut short). The file's
// size when nothing is left part-way, -1 when its end cannot be read.
off_t EndOfWholeRecords(int fd, off_t size, bool lineEnded) {
    const off_t from = std::max<off_t>(0, size - static_cast<off_t>(kLongestRecord));
    std::string tail(static_cast<size_t>(size - from), '\0');
    size_t got = 0;
    while (got < tail.size()) {
        const ssize_t n = ::pread(fd, tail.data() + got, tail.size() - got, from + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        got += static_cast<size_t>(n);
    }
    if (const size_t hole = tail.rfind('\0'); hole != std::string::npos)
        return from + static_cast<off_t>(hole);
    if (!lineEnded || tail.empty() || tail.back() == '\n') return size;
    const size_t lineEnd = tail.rfind('\n');
    if (lineEnd != std::string::npos) return from + static_cast<off_t>(lineEnd) + 1;
    return from == 0 ? 0 : size;
}

// Our own processes append one at a time (the network report is shared by every station).
void LockWhole(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

} // namespace

bool AppendFileWholeAt(const std::string& path, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (path.empty() || IsDirectoryPath(path) || size > kLongestRecord ||
        (size > 0 && std::memchr(bytes, 0, size)))
        return false;
    ForgetListings();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    LockWhole(fd);
    struct stat st;
    off_t end =
        ::fstat(fd, &st) == 0 ? EndOfWholeRecords(fd, st.st_size, size > 0 && bytes[size - 1] == '\n') : -1;
    // A record left part-way goes before the next one is added after it.
    if (end >= 0 && end < st.st_size && ::ftruncate(fd, end) != 0) end = -1;
    bool whole = end >= 0;
    if (whole && size > 0 &&
        !(WriteAllAt(fd, bytes + 1, size - 1, end + 1) && WriteAllAt(fd, bytes, 1, end))) {
        // Cut short (a full disk): what was there before is all that stays. A cut that fails leaves
        // the hole, and the next append takes the part-record away.
        whole = false;
        [[maybe_unused]] const int undone = ::ftruncate(fd, end);
    }
    return ::close(fd) == 0 && whole;
}

AtomicFile::AtomicFile(const char* name) {
    const auto path = ResolvePath(name);
    if (!path || IsDirectoryPath(*path)) return;
    target_ = *path;
    handle_ = MakeTempBeside(target_, temp_);
}

AtomicFile::~AtomicFile() {
    if (handle_ != HFILE_ERROR) {
        ::unlink(temp_.c_str());
        ::close(handle_);
    }
}

bool AtomicFile::Commit() {
    if (handle_ == HFILE_ERROR) return false;
    const int fd = handle_;
    handle_ = HFILE_ERROR;
    return CommitTemp(fd, temp_, target_);
}

} // namespace platform
