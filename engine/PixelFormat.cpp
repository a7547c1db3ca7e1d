/*
 * Holds the display's pixel layout and the tables built from it. ProbePrimarySurfaceFormat sets
 * PixelFormat from the primary surface, and BuildColourTables then fills ComponentTable for that
 * layout, so the probe has to run first; an unprobed 0 builds the 5-6-5 table. The remaining
 * functions convert 5-6-5 pixels to 5-5-5 in place, expand palette indices through Palette16 and
 * average one map cell.
 */
#include "engine/PixelFormat.h"

#include "engine/DisplayDevice.h"
#include "platform/FreshPages.h"
#include "platform/Surface.h"

#include <cstring>

int32_t PixelFormat = 0;
uint8_t ComponentTable[65536 * 3];
uint16_t Palette16[256];

int ProbePrimarySurfaceFormat() {
    platform::Surface* primary = GetPrimarySurface();
    platform::DDPIXELFORMAT format{};
    // The call expects the record's size to be filled in before it is asked.
    format.dwSize = 32;
    if (!primary || platform::FAILED(primary->GetPixelFormat(&format))) {
        // Code that tests for 555 and code that tests for 565 must agree: never leave 0.
        if (PixelFormat != 555 && PixelFormat != 565) PixelFormat = 565;
        return 0;
    }
    // Any other masks, including 16-bit layouts the code does not recognise, are taken as 5-6-5.
    if (format.dwRBitMask == 0x7C00 && format.dwGBitMask == 0x03E0 && format.dwBBitMask == 0x001F)
        PixelFormat = 555;
    else
        PixelFormat = 565;
    return 1;
}

void BuildColourTables() {
    // Written once at start-up: its pages brought in together rather than one by one.
    platform::MakePagesPresent(ComponentTable, sizeof ComponentTable);
    // In 5-5-5 only the 32768 values without the top bit are filled, so entries with the top bit
    // set stay zero.
    std::memset(ComponentTable, 0, sizeof ComponentTable);
    if (PixelFormat == 555) {
        for (uint32_t p = 0; p < 32768; ++p) {
            ComponentTable[p * 3] = uint8_t((p >> 10) & 31);
            ComponentTable[p * 3 + 1] = uint8_t((p >> 5) & 31);
            ComponentTable[p * 3 + 2] = uint8_t(p & 31);
        }
    } else {
        for (uint32_t p = 0; p < 65536; ++p) {
            ComponentTable[p * 3] = uint8_t(p >> 11);
            ComponentTable[p * 3 + 1] = uint8_t((p >> 5) & 63);
            ComponentTable[p * 3 + 2] = uint8_t(p & 31);
        }
    }
}

void ConvertRgb565To555(uint16_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return;
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i)
        pixels[i] = ConvertPixel565To555(pixels[i]);
}

// Pitch is counted in pixels, not bytes, and each row is converted in place.
void ConvertRgb565To555Rect(uint16_t* pixels, int width, int height, int pitch) {
    if (!pixels || width <= 0 || height <= 0) return;
    for (int y = 0; y < height; ++y) {
        uint16_t* row = pixels + ptrdiff_t(y) * pitch;
        for (int x = 0; x < width; ++x)
            row[x] = ConvertPixel565To555(row[x]);
    }
}

// Nothing is checked here: out and indices must each hold count entries.
int PaletteToPixels16(uint16_t* out, const uint8_t* indices, int count) {
    for (int i = 0; i < count; ++i)
        out[i] = Palette16[indices[i]];
    return count;
}

uint16_t AverageCellColour(const uint16_t* cell) {
    if (!cell) return 0;
    uint32_t r = 0, g = 0, b = 0, n = 0;
    // A cell is 20 x 20 = 400 pixels, and zero pixels are transparent and left out of the average.
    // For example, 0xF800 and 0x001F give r = 248 / 2 = 124, g = 0 and b = 124, which packs to
    // 0x780F.
    for (int i = 0; i < 400; ++i) {
        const uint32_t p = cell[i];
        if (!p) continue;
        // Each field is widened to 8 bits with its low bits zero, so one pixel adds at most 248
        // (252 for green), and 400 pixels stay far inside 32 bits.
        r += (p >> 8) & 0xF8;
        g += (p >> 3) & 0xFC;
        b += (p << 3) & 0xF8;
        ++n;
    }
    if (!n) return 0;
    r /= n;
    g /= n;
    b /= n;
    return uint16_t(((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | (b >> 3));
}
