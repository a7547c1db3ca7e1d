/*
 * Reads what a save may have left at a game name without following links or waiting on pipes.
 * PathWithoutLinks normalises the name and checks each folder on the way with lstat; ReadLeftover,
 * PlainFolder and PlainFile then examine the last component through that path.
 */
#include "stagefiles/LeftoverFile.h"

#include "platform/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

std::optional<std::string> PathWithoutLinks(const char* name) {
    const auto path = platform::ResolvePath(name);
    if (!path) return std::nullopt;
    std::vector<fs::path> names;
    for (const fs::path& n : fs::path(*path).lexically_normal()) {
        // A name climbing out through .. is refused rather than resolved.
        if (n == "..") return std::nullopt;
        if (!n.empty() && n != ".") names.push_back(n);
    }
    // A trailing separator would have the last name's link followed: the path is given without one.
    fs::path on;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        on /= names[i];
        struct stat st;
        // lstat reports a link as itself, so a linked folder fails the directory test; a missing
        // folder ends the walk, as nothing past it can be a link.
        if (::lstat(on.c_str(), &st) != 0) {
            if (errno != ENOENT) return std::nullopt;
            break;
        }
        if (!S_ISDIR(st.st_mode)) return std::nullopt;
    }
    fs::path whole;
    for (const fs::path& n : names)
        whole /= n;
    return whole.empty() ? std::string(".") : whole.string();
}

bool PlainFolder(const char* name) {
    const auto path = PathWithoutLinks(name);
    struct stat st;
    return path && ::lstat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

LeftoverBytes ReadLeftover(const char* name, size_t limit) {
    LeftoverBytes out;
    const auto path = PathWithoutLinks(name);
    struct stat st;
    // A refused path, or an open that fails, leaves NotAFile.
    out.kind = Leftover::NotAFile;
    if (!path) return out;
    if (::lstat(path->c_str(), &st) != 0) {
        out.kind = Leftover::None;
        return out;
    }
    // A pipe put there since is not waited on; a link put there since is not followed.
    const int fd = ::open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return out;
    // fstat checks what was actually opened, not what the name showed before.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        out.kind = Leftover::TooBig;
        if (size_t(st.st_size) <= limit) {
            // One byte past its size is asked for: a file that changed meanwhile is not taken.
            out.bytes.resize(size_t(st.st_size) + 1);
            size_t done = 0;
            bool failed = false;
            while (done < out.bytes.size()) {
                const ssize_t n = ::read(fd, out.bytes.data() + done, out.bytes.size() - done);
                if (n < 0 && errno == EINTR) continue;
                failed = n < 0;
                if (n <= 0) break;
                done += size_t(n);
            }
            // A file of 10 bytes read into 11 gives done 10 and is taken; one that grew fills 11,
            // one that shrank gives fewer, and both are refused.
            if (!failed && done == size_t(st.st_size)) {
                out.bytes.resize(done);
                out.kind = Leftover::Read;
            } else {
                out.bytes.clear();
            }
        }
    }
    ::close(fd);
    return out;
}

bool PlainFile(const char* name) {
    const auto path = PathWithoutLinks(name);
    struct stat st;
    return path && ::lstat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
