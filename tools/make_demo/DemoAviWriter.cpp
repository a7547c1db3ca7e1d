/*
 * Builds an uncompressed AVI movie in memory as nested RIFF chunks. Open writes a tag and a zero
 * size word and returns where that word sits. Close pads to an even length and patches the size,
 * so each Open needs a matching Close, innermost first. UncompressedClip writes the header list,
 * then the frames inside a movi list, then an idx1 index of each frame's place.
 */
#include "DemoAviWriter.h"

#include "DemoBytes.h"

namespace demoavi {

namespace {

using demobytes::Put16;
using demobytes::Put32;

// Copies exactly four characters with no terminator, so each id must be four characters long.
void Tag(std::vector<uint8_t>& b, const char* t) {
    b.insert(b.end(), t, t + 4);
}
// A chunk (or a list when kind is given): the size is set when it closes.
size_t Open(std::vector<uint8_t>& b, const char* id, const char* kind = nullptr) {
    Tag(b, id);
    const size_t at = b.size();
    Put32(b, 0);
    if (kind) Tag(b, kind);
    return at;
}
// The size counts everything after the size word: a size word at 8 with the buffer now 72 bytes
// long gives 72 - 8 - 4 = 60.
void Close(std::vector<uint8_t>& b, size_t at) {
    if (b.size() & 1) b.push_back(0);
    demobytes::Set32(b, at, uint32_t(b.size() - at - 4));
}

} // namespace

std::vector<uint8_t> UncompressedClip(int32_t width, int32_t height, uint32_t frames, uint32_t rate,
                                      const PixelAt& pixel) {
    // Each row of 3-byte pixels is rounded up to a multiple of 4: width 5 gives 15, so stride is
    // 16.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u, frameBytes = stride * uint32_t(height);
    std::vector<uint8_t> b;
    b.reserve(size_t(frameBytes + 8) * frames + 1024);
    const size_t riff = Open(b, "RIFF", "AVI ");
    const size_t hdrl = Open(b, "LIST", "hdrl");
    const size_t avih = Open(b, "avih");
    // The first word is microseconds per frame (rate 15 gives 66666), so rate must be non-zero.
    for (uint32_t v : {1000000u / rate, 0u, 0u, 0x10u, frames, 0u, 1u, frameBytes, uint32_t(width),
                       uint32_t(height), 0u, 0u, 0u, 0u})
        Put32(b, v);
    Close(b, avih);
    const size_t strl = Open(b, "LIST", "strl");
    const size_t strh = Open(b, "strh");
    Tag(b, "vids");
    for (uint32_t v : {0u, 0u, 0u, 0u, 1u, rate, 0u, frames, frameBytes, 0xFFFFFFFFu, 0u, 0u})
        Put32(b, v);
    Put16(b, uint32_t(width));
    Put16(b, uint32_t(height));
    Close(b, strh);
    const size_t strf = Open(b, "strf");
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)})
        Put32(b, v);
    Put16(b, 1);
    Put16(b, 24);
    for (uint32_t v : {0u, frameBytes, 0u, 0u, 0u, 0u})
        Put32(b, v);
    Close(b, strf);
    Close(b, strl);
    Close(b, hdrl);
    const size_t movi = Open(b, "LIST", "movi");
    std::vector<uint32_t> offsets;
    for (uint32_t f = 0; f < frames; ++f) {
        // Offsets count from the movi list's type word, so the first frame's chunk sits at 4.
        offsets.push_back(uint32_t(b.size() - movi - 4));
        const size_t chunk = Open(b, "00db");
        // Rows are written bottom-up, and each pixel's low byte (blue of 0xRRGGBB) comes first.
        // Each row is then padded with zeros to the stride.
        for (int32_t row = height - 1; row >= 0; --row) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t c = pixel(f, x, row);
                for (int shift : {0, 8, 16})
                    b.push_back(uint8_t(c >> shift));
            }
            b.resize(b.size() + stride - uint32_t(width) * 3, 0);
        }
        Close(b, chunk);
    }
    Close(b, movi);
    // One 16-byte entry per frame, in frame order, each pointing at the offset taken above.
    const size_t idx1 = Open(b, "idx1");
    for (uint32_t offset : offsets) {
        Tag(b, "00db");
        for (uint32_t v : {0x10u, offset, frameBytes})
            Put32(b, v);
    }
    Close(b, idx1);
    Close(b, riff);
    return b;
}

} // namespace demoavi
