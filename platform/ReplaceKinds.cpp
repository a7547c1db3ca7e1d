#include "platform/ReplaceKinds.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::replacing {

namespace {

const char kInstallerSet[] = "replace";
const char kGameKey[] = "Software\\VelmoraII";
const char kVersionName[] = "GameVersion";
// Versions are a few letters; a longer value is not one the installer wrote.
constexpr size_t kLongestVersion = 32;
// A set's own file is read to be summed up to the bound the game reads any file to.
constexpr off_t kLargestAdded = off_t(1) << 30;

// The files Update carries, in the game folder's root.
constexpr std::array<std::string_view, 12> kInstallerFiles = {
    "Kardol.exe",  "stage21.evt", "stage16.evt", "stage30.spr", "stage14.spr",     "stage25.spr",
    "stage19.evt", "general.ini", "Win12.gui",   "Update.Ini",  "Patchrunner.exe", "Cg001.wz"};

// The endings the stage writer gives a stage's files besides its main file, and those of a slot's
// set (a saved game's stage files, its label and its sums), exactly as they write them.
constexpr std::array<std::string_view, 12> kStageEndings = {
    ".m", ".csm", ".x", ".cmb", ".spr", ".soldier", ".dor", ".gat", ".itm", ".dead", ".evt", ".castle"};
constexpr std::array<std::string_view, 15> kSlotEndings = {".age",  ".m",       ".csm",    ".x",   ".cmb",
                                                           ".spr",  ".soldier", ".dor",    ".gat", ".itm",
                                                           ".dead", ".evt",     ".castle", ".lbl", ".sum"};
// The editor's stage files are "*.stg" or have no ending.
const char kStageMain[] = ".stg";

fs::path& GameFolderSetting() {
    static fs::path folder = ".";
    return folder;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return Lower(x) == Lower(y); });
}

bool SameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SlotSet(std::string_view set) {
    const std::string_view base = "dynasty";
    if (set.size() != base.size() + 1 || set.substr(0, base.size()) != base) return false;
    const char c = set.back();
    return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'G');
}

template <size_t N>
bool OneOf(const std::array<std::string_view, N>& endings, std::string_view ending, bool exact) {
    return std::any_of(endings.begin(), endings.end(),
                       [&](std::string_view e) { return exact ? e == ending : SameLetters(e, ending); });
}

} // namespace

void SetGameFolder(const fs::path& folder) {
    GameFolderSetting() = folder.empty() ? fs::path(".") : folder;
}

Place PlaceOf(const fs::path& folder) {
    struct stat game, at;
    if (::stat(GameFolderSetting().c_str(), &game) != 0 || ::stat(folder.c_str(), &at) != 0)
        return Place::Other;
    if (SameFolder(game, at)) return Place::GameFolder;
    fs::path plain = folder.lexically_normal();
    if (!plain.has_filename() && plain.has_parent_path()) plain = plain.parent_path();
    const fs::path parent = plain.parent_path().empty() ? fs::path(".") : plain.parent_path();
    struct stat above;
    // The game finds its save folder by its name in any letters.
    if (SameLetters(plain.filename().string(), "Save") && ::stat(parent.c_str(), &above) == 0 &&
        SameFolder(game, above))
        return Place::SaveFolder;
    return Place::Other;
}

Kind KindOf(Place place, std::string_view set) {
    if (set.empty() || set == "." || set == ".." || set.find('/') != std::string_view::npos)
        return Kind::None;
    if (set == kInstallerSet) return place == Place::GameFolder ? Kind::Installer : Kind::None;
    if (place == Place::SaveFolder && SlotSet(set)) return Kind::Slot;
    return Kind::Stage;
}

bool KindTarget(Kind kind, std::string_view set, const fs::path& relative, bool exact) {
    const std::string text = relative.string();
    if (text.empty()) return false;
    for (const auto& part : relative) {
        const std::string name = part.string();
        // Hidden names are the sets' own scratch.
        if (name.empty() || name[0] == '.') return false;
    }
    switch (kind) {
    case Kind::Installer:
        // An update never writes into the player's saves.
        return !SameLetters(relative.begin()->string(), "Save");
    case Kind::Slot:
        return text.size() > set.size() && text.compare(0, set.size(), set) == 0 &&
               OneOf(kSlotEndings, std::string_view(text).substr(set.size()), true);
    case Kind::Stage: {
        if (text.find('/') != std::string::npos || text.size() < set.size()) return false;
        const std::string_view stem = std::string_view(text).substr(0, set.size());
        const std::string_view ending = std::string_view(text).substr(set.size());
        if (exact ? stem != set : !SameLetters(stem, set)) return false;
        // A main file without an ending is the whole set's name, which then has no dot of its own.
        if (ending.empty()) return set.find('.') == std::string_view::npos;
        return SameLetters(ending, kStageMain) || OneOf(kStageEndings, ending, exact);
    }
    case Kind::None:
        break;
    }
    return false;
}

bool KindRecord(Kind kind, int root, std::string_view key, std::string_view name, std::string_view value) {
    return kind == Kind::Installer && root == 0 && key == kGameKey && name == kVersionName &&
           value.size() <= kLongestVersion;
}

bool InstallerCarries(const fs::path& relative) {
    const std::string text = relative.string();
    return std::find(kInstallerFiles.begin(), kInstallerFiles.end(), text) != kInstallerFiles.end();
}

Written WrittenOf(const uint8_t* data, size_t size) {
    // FNV-1a: cheap, and enough to tell the set's own bytes from a file put there since.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return {uint64_t(size), hash};
}

namespace {

// The bytes of an open plain file of that size in pieces: memory stays small whatever it holds.
std::optional<Written> WrittenOfOpen(int fd, uint64_t size) {
    // FNV-1a as WrittenOf gives it, a piece at a time.
    uint64_t hash = 14695981039346656037ull, got = 0;
    std::array<uint8_t, 1 << 16> piece;
    while (true) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += uint64_t(n);
        // A file that grows meanwhile is not the one that was sized.
        if (got > size) return std::nullopt;
        for (ssize_t i = 0; i < n; ++i) {
            hash ^= piece[size_t(i)];
            hash *= 1099511628211ull;
        }
    }
    if (got != size) return std::nullopt;
    return Written{size, hash};
}

uint64_t& LeftoverBytesRead() {
    static uint64_t read = 0;
    return read;
}

// A file read once is not read again while nothing has written to it: known by its place, size and
// times. Only one whose times were settled when it was read is kept, since a write within the
// clock's step would leave them as they were.
using FileState = std::array<int64_t, 7>;
FileState StateOf(const struct stat& st) {
    return {int64_t(st.st_dev),         int64_t(st.st_ino),          int64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec), int64_t(st.st_ctim.tv_sec),
            int64_t(st.st_ctim.tv_nsec)};
}

std::map<FileState, Written>& SettledFiles() {
    static std::map<FileState, Written> files;
    return files;
}

constexpr size_t kMostSettled = 4096;

bool Settled(const struct stat& st) {
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    return now.tv_sec - std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec) >= 2;
}

} // namespace

std::optional<Written> WrittenNow(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<Written> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestAdded)
        out = WrittenOfOpen(fd, uint64_t(st.st_size));
    ::close(fd);
    return out;
}

std::optional<Written> LeftoverLook::Read(int fd, const struct stat& st) {
    const uint64_t device = uint64_t(st.st_dev), file = uint64_t(st.st_ino), size = uint64_t(st.st_size);
    const auto seen = std::find_if(seen_.begin(), seen_.end(),
                                   [&](const Seen& s) { return s.device == device && s.file == file; });
    if (seen != seen_.end()) return seen->now;
    const FileState state = StateOf(st);
    if (const auto settled = SettledFiles().find(state); settled != SettledFiles().end()) {
        seen_.push_back({device, file, settled->second});
        return settled->second;
    }
    if (size > kLeftoverBytes - LeftoverBytesRead()) return std::nullopt;
    LeftoverBytesRead() += size;
    const std::optional<Written> now = WrittenOfOpen(fd, size);
    seen_.push_back({device, file, now});
    if (now && Settled(st) && SettledFiles().size() < kMostSettled) SettledFiles()[state] = *now;
    return now;
}

bool LeftoverLook::Holds(const fs::path& path, const Written& written) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    std::optional<Written> now;
    // A file of another size is not read at all.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == written.size)
        now = Read(fd, st);
    ::close(fd);
    return now == written;
}

std::optional<Written> LeftoverLook::Now(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<Written> now;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) now = Read(fd, st);
    ::close(fd);
    return now;
}

} // namespace platform::replacing
