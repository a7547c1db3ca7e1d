#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Little-endian fields for the demo folder's writers: appended to a file's bytes as they grow, or
// set in a row or header already laid out. A field that would run past its row is the writer's
// mistake and is left unwritten rather than written past the buffer.
namespace demobytes {

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void Set16(std::span<uint8_t> b, size_t at, uint32_t v) {
    if (at > b.size() || b.size() - at < 2) return;
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

inline void Set32(std::span<uint8_t> b, size_t at, uint32_t v) {
    if (at > b.size() || b.size() - at < 4) return;
    Set16(b, at, v & 0xFFFF);
    Set16(b, at + 2, v >> 16);
}

inline uint32_t Get32(std::span<const uint8_t> b, size_t at) {
    if (at > b.size() || b.size() - at < 4) return 0;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

} // namespace demobytes
