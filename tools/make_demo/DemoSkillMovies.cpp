#include "DemoSkillMovies.h"

#include "DemoBytes.h"

#include <filesystem>
#include <fstream>

namespace demoskillmovies {

namespace {

constexpr uint32_t kFrames = 16, kRate = 12; // a little over a second

using demobytes::Put16;
using demobytes::Put32;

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
void Close(std::vector<uint8_t>& b, size_t at) {
    if (b.size() & 1) b.push_back(0);
    demobytes::Set32(b, at, uint32_t(b.size() - at - 4));
}

// Frame f's pixel: inside the swelling ring fire from white-yellow at the heart to red at the rim.
uint32_t Burst(uint32_t f, int32_t x, int32_t y, bool matte) {
    const int32_t dx = x - kCentreX, dy = 2 * (y - kCentreY);
    const int32_t r2 = dx * dx + dy * dy;
    const int32_t reach = 12 + int32_t(f) * 3;
    if (r2 > reach * reach) return 0;
    if (matte) return 0xFFFFFF;
    const int32_t heat = 255 - 255 * r2 / (reach * reach);
    return 0xFF0000u | uint32_t(64 + heat * 3 / 4) << 8 | uint32_t(heat / 3);
}

} // namespace

std::vector<uint8_t> BurstClip(bool matte) {
    const uint32_t stride = (kWidth * 3 + 3) & ~3u, frameBytes = stride * kHeight;
    std::vector<uint8_t> b;
    const size_t riff = Open(b, "RIFF", "AVI ");
    const size_t hdrl = Open(b, "LIST", "hdrl");
    const size_t avih = Open(b, "avih");
    for (uint32_t v : {1000000u / kRate, 0u, 0u, 0x10u, kFrames, 0u, 1u, frameBytes, uint32_t(kWidth),
                       uint32_t(kHeight), 0u, 0u, 0u, 0u})
        Put32(b, v);
    Close(b, avih);
    const size_t strl = Open(b, "LIST", "strl");
    const size_t strh = Open(b, "strh");
    Tag(b, "vids");
    for (uint32_t v : {0u, 0u, 0u, 0u, 1u, kRate, 0u, kFrames, frameBytes, 0xFFFFFFFFu, 0u, 0u})
        Put32(b, v);
    Put16(b, kWidth);
    Put16(b, kHeight);
    Close(b, strh);
    const size_t strf = Open(b, "strf");
    for (uint32_t v : {40u, uint32_t(kWidth), uint32_t(kHeight)})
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
    for (uint32_t f = 0; f < kFrames; ++f) {
        offsets.push_back(uint32_t(b.size() - movi - 4));
        const size_t chunk = Open(b, "00db");
        for (int32_t row = kHeight - 1; row >= 0; --row) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t c = Burst(f, x, row, matte);
                for (int shift : {0, 8, 16})
                    b.push_back(uint8_t(c >> shift));
            }
            b.resize(b.size() + stride - kWidth * 3, 0);
        }
        Close(b, chunk);
    }
    Close(b, movi);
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

bool WriteSkillMovies(const std::string& clip) {
    std::error_code error;
    std::filesystem::create_directories("skill", error);
    for (bool matte : {false, true}) {
        const std::vector<uint8_t> bytes = BurstClip(matte);
        std::ofstream out("skill/" + clip + (matte ? "a" : "") + ".avi", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    return true;
}

} // namespace demoskillmovies
