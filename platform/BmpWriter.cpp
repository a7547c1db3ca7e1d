/*
 * Encodes a picture of 16-bit pixels as an uncompressed 24-bit BMP in memory, or writes one to a
 * file. EncodeBmp16 writes the 54-byte header with little-endian helpers, widens each pixel
 * through WidenPixel and emits padded rows from the bottom up. WriteBmp16 treats an empty encoding
 * as failure and hands the bytes to the atomic file writer.
 */
#include "platform/BmpWriter.h"

#include "platform/Files.h"
#include "platform/PixelWidening.h"

namespace platform {

namespace {

// Little-endian: low byte first, as every BMP header field is stored.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

std::vector<uint8_t> EncodeBmp16(const uint16_t* pixels, int width, int height, int layout) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || !pixels) return out;
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16, so
    // one zero byte follows.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, imageBytes);
    // Horizontal and vertical resolution in pixels per metre, in the 40-byte info header.
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // A positive height in the header means rows are stored bottom row first, so the last source
    // row is written first.
    for (int y = height - 1; y >= 0; --y) {
        const uint16_t* row = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = WidenPixel(row[x], layout);
            // The low byte of the widened value goes first, then the middle byte, then the high
            // byte.
            out.push_back(uint8_t(rgb));
            out.push_back(uint8_t(rgb >> 8));
            out.push_back(uint8_t(rgb >> 16));
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

bool WriteBmp16(const std::string& path, const uint16_t* pixels, int width, int height, int layout) {
    const std::vector<uint8_t> bytes = EncodeBmp16(pixels, width, height, layout);
    if (bytes.empty()) return false;
    // Flushed beside the old picture and renamed over it: a crash leaves one picture or the other.
    return WriteFileAtomicAt(path, bytes.data(), bytes.size());
}

} // namespace platform
