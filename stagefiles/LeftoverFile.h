#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What an earlier version or a cut-off writer left is read as input like any other file: through
// no link (neither the name nor a folder on its way), without waiting on a pipe or device, only as a
// plain file and only up to a bound.

enum class Leftover {
    None,     // nothing at the name
    NotAFile, // a link, a folder, a pipe or a device: nothing the writer made
    TooBig,   // a plain file past the bound, or one that would not read
    Read,
};

struct LeftoverBytes {
    Leftover kind = Leftover::None;
    std::vector<uint8_t> bytes;
};

// The file at a game name, read whole when it is a plain file of at most `limit` bytes.
LeftoverBytes ReadLeftover(const char* name, size_t limit);

// The path of a game name whose every folder on the way is a real folder of the game folder (no
// link); the last component may be missing. None when a link or a file stands on the way.
std::optional<std::string> PathWithoutLinks(const char* name);

// Whether a game name is a real folder, not a link to one.
bool PlainFolder(const char* name);

// Whether a game name is a plain file reached through no link.
bool PlainFile(const char* name);
