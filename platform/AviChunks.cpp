#include "platform/AviChunks.h"

#include <sys/types.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Lists within the movie list ("rec " groups) nest no deeper than this in any writer's files.
constexpr int kMaxDepth = 4;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct ChunkWalk {
    FILE* file = nullptr;
    int64_t fileSize = 0;
    char digits[2] = {};
    int64_t count = 0;

    bool ReadAt(int64_t at, uint8_t* out, size_t n) {
        return fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
    }

    // The chunks from `at` to `end`; within a movie list, lists are walked into.
    void Walk(int64_t at, int64_t end, bool inMovie, int depth) {
        while (at + 8 <= end) {
            uint8_t head[12];
            if (!ReadAt(at, head, 8)) return;
            const int64_t size = Le32(head + 4);
            const int64_t next = at + 8 + size + (size & 1);
            const bool list = std::memcmp(head, "LIST", 4) == 0 || std::memcmp(head, "RIFF", 4) == 0;
            if (list && size >= 4 && depth < kMaxDepth && ReadAt(at + 8, head + 8, 4)) {
                const bool movie = inMovie || std::memcmp(head + 8, "movi", 4) == 0;
                if (movie || std::memcmp(head, "RIFF", 4) == 0)
                    Walk(at + 12, next < end ? next : end, movie, depth + 1);
            } else if (inMovie && head[0] == uint8_t(digits[0]) && head[1] == uint8_t(digits[1]) &&
                       std::memcmp(head + 2, "pc", 2) != 0) {
                ++count;
            }
            at = next;
        }
    }
};

} // namespace

int64_t CountStreamChunks(const std::string& path, int number) {
    if (number < 0 || number > 99) return -1;
    ChunkWalk walk;
    walk.file = std::fopen(path.c_str(), "rb");
    if (!walk.file) return -1;
    uint8_t head[12];
    const bool avi = walk.ReadAt(0, head, 12) && std::memcmp(head, "RIFF", 4) == 0 &&
                     std::memcmp(head + 8, "AVI ", 4) == 0 && fseeko(walk.file, 0, SEEK_END) == 0;
    if (avi) {
        walk.fileSize = ftello(walk.file);
        walk.digits[0] = char('0' + number / 10);
        walk.digits[1] = char('0' + number % 10);
        // The file is a row of RIFF lists: "AVI ", then "AVIX" for each further gigabyte.
        walk.Walk(0, walk.fileSize, false, 0);
    }
    std::fclose(walk.file);
    return avi ? walk.count : -1;
}

} // namespace platform
