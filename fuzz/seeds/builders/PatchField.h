#pragma once

#include "engine/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bytefix {

// Overwrites a 32-bit little-endian field already written (sizes and offsets known only later);
// bytes past the end of the buffer are left alone.
inline void PatchU32(ByteWriter& w, size_t at, uint32_t v) {
    std::vector<uint8_t>& buf = w.buffer();
    for (size_t i = 0; i < 4 && at + i < buf.size(); ++i)
        buf[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace bytefix
