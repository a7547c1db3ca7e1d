#include "platform/AtomicTemps.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The writer's names: hidden, with a mark no player's file carries, and mkstemp's six letters.
const char kTempMark[] = ".unfinished-";
// Earlier versions wrote "NAME.tmp-XXXXXX", a form a player's file may have too: swept only where
// NAME is one of the journals, which no player names.
const char kEarlierMark[] = ".tmp-";
const char kJournalEnding[] = ".journal";
constexpr size_t kRandomLetters = 6;

bool RandomLetters(std::string_view letters) {
    if (letters.size() != kRandomLetters) return false;
    for (const char c : letters)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// "NAME" + mark + six letters, NAME not empty; the name's NAME.
std::optional<std::string_view> Marked(std::string_view leaf, std::string_view mark) {
    if (leaf.size() < 1 + mark.size() + kRandomLetters) return std::nullopt;
    const size_t at = leaf.size() - kRandomLetters - mark.size();
    if (leaf.substr(at, mark.size()) != mark || !RandomLetters(leaf.substr(at + mark.size())))
        return std::nullopt;
    return leaf.substr(0, at);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor still stands for the file under that name.
bool StillNamed(int fd, const std::string& path) {
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(held, named);
}

} // namespace

int MakeLockedTempBeside(const std::string& target, std::string& tempPath) {
    // A sweep may hold a new name for a moment, or have deleted it just before the writer's lock:
    // that name is left to it and another one made.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const size_t slash = target.find_last_of('/');
        const size_t leaf = slash == std::string::npos ? 0 : slash + 1;
        std::string pattern =
            target.substr(0, leaf) + "." + target.substr(leaf) + kTempMark + std::string(kRandomLetters, 'X');
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const int fd = ::mkstemp(buffer.data());
        if (fd < 0) return -1;
        tempPath = buffer.data();
        ::fchmod(fd, 0644);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool taken = errno == EWOULDBLOCK;
            if (!taken) return fd; // a disk without locks: written unheld, as before
            ::close(fd);
            continue;
        }
        if (StillNamed(fd, tempPath)) return fd;
        ::close(fd);
    }
    return -1;
}

bool IsAtomicTempName(std::string_view leaf) {
    if (const auto name = Marked(leaf, kTempMark)) return name->size() > 1 && (*name)[0] == '.';
    const auto earlier = Marked(leaf, kEarlierMark);
    const std::string_view ending = kJournalEnding;
    return earlier && earlier->size() > ending.size() + 1 && (*earlier)[0] == '.' &&
           earlier->substr(earlier->size() - ending.size()) == ending;
}

void SweepAtomicTemps(const std::string& folder) {
    const std::string base = folder.empty() ? "." : folder;
    std::vector<std::string> found;
    if (DIR* d = ::opendir(base.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (IsAtomicTempName(e->d_name)) found.push_back(base + "/" + e->d_name);
        ::closedir(d);
    }
    for (const std::string& path : found) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        // Held: a writer is at work on it, in this program or another.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path)) ::unlink(path.c_str());
        ::close(fd);
    }
}

} // namespace platform
