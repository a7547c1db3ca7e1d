#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

struct stat;

// The kinds of set the game's programs replace files by (ReplaceSet.h), each known by where it
// lives and what it holds, so that a journal is obeyed only as its own kind's writer writes it.
namespace platform::replacing {

namespace fs = std::filesystem;

// Where a folder lies: the game folder itself, the save folder in it, or any other folder.
enum class Place { GameFolder, SaveFolder, Other };
// The game folder places are judged by: the working folder, unless a program that works on a game
// folder elsewhere names it.
void SetGameFolder(const fs::path& folder);
Place PlaceOf(const fs::path& folder);

// The installer's set ("replace") lives only in the game folder and holds the files an update
// carries; a save slot's ("dynasty1" .. "dynastyG") only in the save folder, holding that slot's
// files; any other plain name is a stage's set, holding that stage's files. None: no writer makes
// a set of that name there.
enum class Kind { Installer, Slot, Stage, None };
Kind KindOf(Place place, std::string_view set);

// A target the set may name (a path relative to its folder). Exact: letters as the writer spells
// the files it adds; otherwise a stage's files may carry the letters its folder gives them.
bool KindTarget(Kind kind, std::string_view set, const fs::path& relative, bool exact);
// The one record the installer's set writes with its files: the game's version.
bool KindRecord(Kind kind, int root, std::string_view key, std::string_view name, std::string_view value);
// The files Update carries inside itself, by their names in the game folder: the only ones an
// update journal without the added files' sums may take out again.
bool InstallerCarries(const fs::path& relative);

// What a set wrote to a file it adds: the put-back takes out only a file that still holds it.
struct Written {
    uint64_t size = 0;
    uint64_t hash = 0;
    bool operator==(const Written&) const = default;
};
Written WrittenOf(const uint8_t* data, size_t size);
// The file's size and sum as it is now, read in pieces; none when it is no plain file, cannot be
// read, or is larger than any file the game reads.
std::optional<Written> WrittenNow(const fs::path& path);

// One look at the files of leftover journals: whether a file still holds what its set wrote there.
// A start must not be held by a journal naming huge or sparse files under many names, so a file is
// read only where its size is the set's, once in a look whatever names it has (and once in the
// program while it is not written to), and a program reads no more than kLeftoverBytes of such files
// in all: a file past that is not shown to be the set's.
class LeftoverLook {
public:
    static constexpr uint64_t kLeftoverBytes = uint64_t(64) << 20;
    // False as well when it is no plain file, cannot be read, or lies past the bound.
    bool Holds(const fs::path& path, const Written& written);
    // The file's size and sum; none when it is no plain file, cannot be read, or lies past the bound.
    std::optional<Written> Now(const fs::path& path);

private:
    // Of the open plain file that `st` tells.
    std::optional<Written> Read(int fd, const struct stat& st);

    struct Seen {
        uint64_t device, file;
        std::optional<Written> now;
    };
    std::vector<Seen> seen_;
};

} // namespace platform::replacing
