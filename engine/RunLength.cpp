#include "engine/RunLength.h"

#include <algorithm>
#include <new>

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

std::optional<Zu_LzwCodec::Buffer> Zu_LzwCodec::UnpackRle(const uint8_t* block, size_t available) {
    using namespace RunLength;
    if (!block || available < kHeaderSize) return std::nullopt;
    const uint32_t unpacked = ReadU32(block);
    const uint32_t packed = ReadU32(block + 4);
    if (unpacked < 1 || packed < 1) return std::nullopt;
    if (unpacked > kMaxUnpackedSize || packed > available - kHeaderSize) return std::nullopt;

    Buffer out;
    try {
        // Codes that end early leave a zero tail rather than stale memory.
        out.assign(unpacked, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const uint8_t* codes = block + kHeaderSize;
    size_t w = 0;
    for (size_t r = 0; r < packed;) {
        const uint8_t code = codes[r++];
        if ((code & kRunMask) == kRunMask) {
            if (r >= packed) break; // a run code without its byte ends the codes
            const uint8_t value = codes[r++];
            const size_t count = code & 0x3F;
            if (count > unpacked - w) return std::nullopt;
            for (size_t k = 0; k < count; ++k)
                out[w++] = value;
        } else {
            if (w >= unpacked) return std::nullopt;
            out[w++] = code;
        }
    }
    return out;
}
