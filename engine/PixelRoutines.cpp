#include "engine/PixelRoutines.h"

#include "platform/Surface.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kOutlineMaxWidth = 1024;

inline uint16_t* rowOf(const PixelBuffer16& b, int y) {
    return b.pixels + static_cast<ptrdiff_t>(y) * b.pitch;
}

// Cuts a width x height copy from (sx, sy) to (dx, dy) to both blocks; false when nothing is left.
bool clipCopy(int& dx, int& dy, int dstW, int dstH, int& sx, int& sy, int srcW, int srcH, int& w, int& h) {
    if (w <= 0 || h <= 0) return false;
    int cut = std::max({0, -dx, -sx});
    dx += cut;
    sx += cut;
    w -= cut;
    cut = std::max({0, -dy, -sy});
    dy += cut;
    sy += cut;
    h -= cut;
    w = std::min({w, dstW - dx, srcW - sx});
    h = std::min({h, dstH - dy, srcH - sy});
    return w > 0 && h > 0;
}

// The pixels of a locked surface as a block.
PixelBuffer16 lockedPixels(const platform::DDSURFACEDESC2& desc) {
    return {static_cast<uint16_t*>(desc.lpSurface), desc.lPitch / 2, static_cast<int>(desc.dwWidth),
            static_cast<int>(desc.dwHeight)};
}

} // namespace

void FillPixels16(uint16_t* out, uint16_t value, int count) {
    if (!out || count <= 0) return;
    std::fill_n(out, count, value);
}

void CopyPixels16(uint16_t* out, const uint16_t* in, int count) {
    if (!out || !in || count <= 0) return;
    std::memmove(out, in, static_cast<size_t>(count) * 2);
}

void BlitColorKeyed16(const PixelBuffer16& out, int x, int y, const ConstPixelBuffer16& in, int inX, int inY,
                      int width, int height) {
    if (!out.pixels || !in.pixels) return;
    if (!clipCopy(x, y, out.width, out.height, inX, inY, in.width, in.height, width, height)) return;
    for (int r = 0; r < height; ++r) {
        const uint16_t* s = in.pixels + static_cast<ptrdiff_t>(inY + r) * in.pitch + inX;
        uint16_t* d = rowOf(out, y + r) + x;
        // A select rather than a branch: the compiler turns it into vector blends.
        for (int c = 0; c < width; ++c)
            d[c] = s[c] != 0 ? s[c] : d[c];
    }
}

void ClearPixels16(const PixelBuffer16& target, int width, int height) {
    if (!target.pixels) return;
    width = std::min(width, target.width);
    height = std::min(height, target.height);
    if (width <= 0 || height <= 0) return;
    for (int r = 0; r < height; ++r)
        std::memset(rowOf(target, r), 0, static_cast<size_t>(width) * 2);
}

void OutlineColourPixels16(const PixelBuffer16& target, uint16_t keyColour, uint16_t outlineColour, int rows,
                           int width) {
    if (!target.pixels) return;
    width = std::min({width, kOutlineMaxWidth, target.width});
    rows = std::min(rows, target.height);
    if (width <= 0 || rows <= 0) return;
    bool columnFlag[kOutlineMaxWidth] = {};
    for (int r = 0; r < rows; ++r) {
        uint16_t* row = rowOf(target, r);
        bool rowFlag = false;
        for (int c = 0; c < width; ++c) {
            if (row[c] == keyColour) {
                if (!columnFlag[c]) {
                    if (r > 0) rowOf(target, r - 1)[c] = outlineColour;
                    columnFlag[c] = true;
                }
                if (!rowFlag) {
                    if (c > 0) row[c - 1] = outlineColour;
                    rowFlag = true;
                }
            } else {
                if (columnFlag[c]) {
                    row[c] = outlineColour;
                    columnFlag[c] = false;
                }
                if (rowFlag) {
                    row[c] = outlineColour;
                    rowFlag = false;
                }
            }
        }
    }
}

void ClearSurface16(platform::Surface* surface, int width, int height) {
    if (!surface) return;
    platform::DDSURFACEDESC2 desc;
    if (platform::FAILED(surface->Lock(nullptr, &desc, 0))) return;
    ClearPixels16(lockedPixels(desc), width, height);
    surface->Unlock(nullptr);
}

void OutlineColourPixels(platform::Surface* surface, uint16_t keyColour, uint16_t outlineColour, int rows,
                         int width) {
    if (!surface) return;
    platform::DDSURFACEDESC2 desc;
    if (platform::FAILED(surface->Lock(nullptr, &desc, platform::DDLOCK_WAIT))) return;
    OutlineColourPixels16(lockedPixels(desc), keyColour, outlineColour, rows, width);
    surface->Unlock(nullptr);
}
