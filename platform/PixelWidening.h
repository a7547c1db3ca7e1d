#pragma once

#include <cstdint>

// 16-bit pixels (layout 565 or 555) widened to 32-bit 0xAARRGGBB words with alpha 255: the form
// the screen takes them in without a conversion of its own.
namespace platform {

// Widens a 5- or 6-bit field to 8 bits, repeating the top bits so that white stays 255.
constexpr uint32_t WidenField(uint32_t v, int bits) {
    return (v << (8 - bits)) | (v >> (2 * bits - 8));
}

constexpr uint32_t WidenPixel(uint16_t p, int layout) {
    const uint32_t r = layout == 555 ? WidenField((p >> 10) & 31, 5) : WidenField(p >> 11, 5);
    const uint32_t g = layout == 555 ? WidenField((p >> 5) & 31, 5) : WidenField((p >> 5) & 63, 6);
    const uint32_t b = WidenField(p & 31u, 5);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// n pixels from src to dst.
void WidenRow(const uint16_t* src, uint32_t* dst, int n, int layout);

} // namespace platform
