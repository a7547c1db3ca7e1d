/*
 * Draws into 16-bit pixel blocks and locked surfaces: colour-keyed copies, palette expansion,
 * clearing, outlining and a blended diamond over a map cell. Each surface wrapper at the end locks
 * its surface, views the memory as a PixelBuffer16 through lockedPixels, calls the block routine
 * and unlocks. The keyed copy chooses once among a plain loop, an AVX2 loop and an AVX-512
 * masked-store loop, according to what the processor supports. Every row of that copy goes through
 * CopyKeyedRow16, which refuses a kind the processor lacks. Before copying, clipCopy cuts each
 * copy against both blocks.
 */
#include "engine/PixelRoutines.h"

#include "platform/Surface.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The outline keeps one flag per column on the stack, so any row wider than this is cut to this
// width.
constexpr int kOutlineMaxWidth = 1024;
// The diamond is clipped to this view as well as to its target.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

inline uint16_t* rowOf(const PixelBuffer16& b, int y) {
    return b.pixels + static_cast<ptrdiff_t>(y) * b.pitch;
}

// Cuts a width x height copy from (sx, sy) to (dx, dy) to both blocks; false when nothing is left.
bool clipCopy(int& dx, int& dy, int dstW, int dstH, int& sx, int& sy, int srcW, int srcH, int& w, int& h) {
    if (w <= 0 || h <= 0) return false;
    // A negative start on either side moves both starts and shrinks the size by the same amount,
    // which keeps source and destination aligned. For example, dx = -5, sx = 2 and w = 20 give dx
    // = 0, sx = 7 and w = 15.
    int cut = std::max({0, -dx, -sx});
    dx += cut;
    sx += cut;
    w -= cut;
    cut = std::max({0, -dy, -sy});
    dy += cut;
    sy += cut;
    h -= cut;
    // The size is then cut to what fits from the new starts in each block; a start past either
    // edge makes it non-positive and the copy is dropped.
    w = std::min({w, dstW - dx, srcW - sx});
    h = std::min({h, dstH - dy, srcH - sy});
    return w > 0 && h > 0;
}

// The pixels of a locked surface as a block.
PixelBuffer16 lockedPixels(const platform::DDSURFACEDESC2& desc) {
    // lPitch is in bytes, so halving it gives the pitch in 16-bit pixels.
    return {static_cast<uint16_t*>(desc.lpSurface), desc.lPitch / 2, static_cast<int>(desc.dwWidth),
            static_cast<int>(desc.dwHeight)};
}

int surfaceLayout(const platform::DDSURFACEDESC2& desc) {
    // Only the 5-5-5 green mask selects 5-5-5; any other surface is treated as 5-6-5.
    return desc.ddpfPixelFormat.dwGBitMask == 0x03E0 ? platform::kLayout555 : platform::kLayout565;
}

inline int blendComponent(int d, int s, int alpha) {
    // Alpha 0 keeps d exactly, while 255 still keeps a little of d: d = 0, s = 31 gives 7905 / 256
    // = 30.
    return (d * (256 - alpha) + s * alpha) / 256;
}

uint16_t blend(uint16_t d, uint16_t s, int alpha, int layout) {
    if (layout == platform::kLayout555) {
        int r = blendComponent((d >> 10) & 31, (s >> 10) & 31, alpha);
        int g = blendComponent((d >> 5) & 31, (s >> 5) & 31, alpha);
        int b = blendComponent(d & 31, s & 31, alpha);
        return static_cast<uint16_t>(r << 10 | g << 5 | b);
    }
    int r = blendComponent(d >> 11, s >> 11, alpha);
    int g = blendComponent((d >> 5) & 63, (s >> 5) & 63, alpha);
    int b = blendComponent(d & 31, s & 31, alpha);
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// One row of the colour-keyed copy: every pixel but 0 goes over. The plain loop is a select
// rather than a branch, which the compiler turns into vector blends; where the processor has
// them, masked stores write the kept pixels without reading the row under them first, which
// brings the copy close to a plain one.
using KeyedRow = void (*)(uint16_t* d, const uint16_t* s, int width);

void KeyedRowPlain(uint16_t* d, const uint16_t* s, int width) {
    for (int c = 0; c < width; ++c)
        d[c] = s[c] != 0 ? s[c] : d[c];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KARDOL_KEYED_ROW_VECTORS 1
__attribute__((target("avx512f,avx512bw"))) void KeyedRowMasked(uint16_t* d, const uint16_t* s, int width) {
    int c = 0;
    // _mm512_test_epi16_mask sets a bit for every non-zero pixel, so only those 16-bit lanes are
    // written to d.
    for (; c + 32 <= width; c += 32) {
        const __m512i v = _mm512_loadu_si512(s + c);
        _mm512_mask_storeu_epi16(d + c, _mm512_test_epi16_mask(v, v), v);
    }
    if (c < width) {
        // The tail mask covers the last width - c pixels, which are fewer than 32. The masked load
        // reads only those pixels, so no memory past the row is touched.
        const __mmask32 tail = _cvtu32_mask32((1u << (width - c)) - 1u);
        const __m512i v = _mm512_maskz_loadu_epi16(tail, s + c);
        _mm512_mask_storeu_epi16(d + c, _mm512_mask_test_epi16_mask(tail, v, v), v);
    }
}

// Without masked stores of 16-bit pixels: a block with no key is stored whole and a block of
// key only is skipped, so the row under the picture is read only where the two mix (the edges
// of sprites, the holes of a frame).
__attribute__((target("avx2"))) void KeyedRowAvx2(uint16_t* d, const uint16_t* s, int width) {
    int c = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (; c + 32 <= width; c += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + c));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + c + 16));
        const __m256i keyA = _mm256_cmpeq_epi16(a, zero);
        const __m256i keyB = _mm256_cmpeq_epi16(b, zero);
        auto* outA = reinterpret_cast<__m256i*>(d + c);
        auto* outB = reinterpret_cast<__m256i*>(d + c + 16);
        // testz is true when neither key mask has any bit set; those 32 pixels then hold no 0 and
        // are stored without reading d.
        if (_mm256_testz_si256(_mm256_or_si256(keyA, keyB), _mm256_or_si256(keyA, keyB))) {
            _mm256_storeu_si256(outA, a);
            _mm256_storeu_si256(outB, b);
            continue;
        }
        // blendv takes the destination byte wherever the key mask is set. The compare sets both
        // bytes of a 0 pixel, so whole pixels are chosen.
        _mm256_storeu_si256(outA, _mm256_blendv_epi8(a, _mm256_loadu_si256(outA), keyA));
        _mm256_storeu_si256(outB, _mm256_blendv_epi8(b, _mm256_loadu_si256(outB), keyB));
    }
    // The last width mod 32 pixels go through the plain loop.
    KeyedRowPlain(d + c, s + c, width - c);
}
#endif

// When the vector routines are not compiled in, every kind maps to the plain loop.
// KeyedRowAvailable also reports only Plain in that case.
KeyedRow KeyedRowOf(KeyedRowKind kind) {
#ifdef KARDOL_KEYED_ROW_VECTORS
    if (kind == KeyedRowKind::Masked) return KeyedRowMasked;
    if (kind == KeyedRowKind::Avx2) return KeyedRowAvx2;
#endif
    (void)kind;
    return KeyedRowPlain;
}

KeyedRowKind BestKeyedRow() {
    // The masked kind is tried before AVX2, and the first one the processor supports is chosen.
    for (KeyedRowKind kind : {KeyedRowKind::Masked, KeyedRowKind::Avx2})
        if (KeyedRowAvailable(kind)) return kind;
    return KeyedRowKind::Plain;
}

} // namespace

bool KeyedRowAvailable(KeyedRowKind kind) {
#ifdef KARDOL_KEYED_ROW_VECTORS
    // Asked for every row the copy makes: the processor is asked once.
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    static const bool masked = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f");
    if (kind == KeyedRowKind::Avx2) return avx2;
    if (kind == KeyedRowKind::Masked) return masked;
#endif
    return kind == KeyedRowKind::Plain;
}

void CopyKeyedRow16(KeyedRowKind kind, uint16_t* out, const uint16_t* in, int width) {
    // A kind the processor lacks copies nothing at all; it does not fall back to the plain loop.
    if (!out || !in || width <= 0 || !KeyedRowAvailable(kind)) return;
    KeyedRowOf(kind)(out, in, width);
}

void FillPixels16(uint16_t* out, uint16_t value, int count) {
    if (!out || count <= 0) return;
    std::fill_n(out, count, value);
}

void CopyPixels16(uint16_t* out, const uint16_t* in, int count) {
    if (!out || !in || count <= 0) return;
    // memmove is used so that out and in may overlap.
    std::memmove(out, in, static_cast<size_t>(count) * 2);
}

void BlitColorKeyed16(const PixelBuffer16& out, int x, int y, const ConstPixelBuffer16& in, int inX, int inY,
                      int width, int height) {
    if (!out.pixels || !in.pixels) return;
    if (!clipCopy(x, y, out.width, out.height, inX, inY, in.width, in.height, width, height)) return;
    // The kind is chosen on the first call and kept for the rest of the run.
    static const KeyedRowKind kind = BestKeyedRow();
    for (int r = 0; r < height; ++r) {
        // Both pitches are in pixels, and clipCopy has already placed each row's inX .. inX +
        // width inside in.
        const uint16_t* s = in.pixels + static_cast<ptrdiff_t>(inY + r) * in.pitch + inX;
        CopyKeyedRow16(kind, rowOf(out, y + r) + x, s, width);
    }
}

void BlitIndexed16(const PixelBuffer16& out, int x, int y, const PixelBuffer8& in, int inX, int inY,
                   int width, int height, const uint8_t* colourTable, size_t colourTableEntries) {
    if (!out.pixels || !in.pixels || !colourTable) return;
    if (!clipCopy(x, y, out.width, out.height, inX, inY, in.width, in.height, width, height)) return;
    for (int r = 0; r < height; ++r) {
        const uint8_t* s = in.pixels + static_cast<ptrdiff_t>(inY + r) * in.pitch + inX;
        uint16_t* d = rowOf(out, y + r) + x;
        for (int c = 0; c < width; ++c) {
            size_t i = s[c];
            // Each colourTable entry is 6 bytes, with the 16-bit pixel stored low byte first in
            // its first two bytes. An index at or past colourTableEntries gives 0.
            d[c] = i < colourTableEntries
                       ? static_cast<uint16_t>(colourTable[i * 6] | (colourTable[i * 6 + 1] << 8))
                       : 0;
        }
    }
}

void ClearPixels16(const PixelBuffer16& target, int width, int height) {
    if (!target.pixels) return;
    // The cleared area always starts at the block's top-left corner and is cut to the block's
    // size.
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
    // columnFlag[c] is true while column c is inside a vertical run of keyColour, and rowFlag is
    // true while the current row is inside a horizontal run.
    bool columnFlag[kOutlineMaxWidth] = {};
    for (int r = 0; r < rows; ++r) {
        uint16_t* row = rowOf(target, r);
        bool rowFlag = false;
        for (int c = 0; c < width; ++c) {
            // Entering a run of keyColour, down a column or along a row, paints the pixel just
            // before the run with outlineColour. For example, the row 0 0 K K 0 gets an outline at
            // index 1 on entry.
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
                // Leaving a run paints the first pixel after it, so in that row index 4 becomes
                // the outline too and the run ends up bordered on both sides.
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

void DrawCellDiamond16(const PixelBuffer16& target, int layout, int opacity, uint16_t colour, int size, int x,
                       int y, int viewX, int viewY) {
    if (!target.pixels || size <= 0) return;
    const int s = size;
    // gx and gy are the cell under the point. Even cell rows shift half a cell width left, which
    // staggers alternate rows.
    const int gx = (viewX + x) / s;
    const int gy = (viewY + y) / s;
    int left = gx * s * 40 - viewX * 40;
    if (gy % 2 == 0) left -= s * 40 / 2;
    // A cell is s * 40 pixels wide and s * 20 high, with cell rows s * 10 apart so that
    // neighbouring diamonds interlock.
    const int top = gy * s * 10 - 10 - viewY * 10;
    const int limitW = std::min(kViewWidth, target.width);
    const int limitH = std::min(kViewHeight, target.height);
    const int middle = s * 10;
    // The diamond starts as 2 pixels in the middle and widens by 4 a row, 2 on each side, for the
    // first s * 10 rows, then narrows the same way. For s = 1 the widths are 2, 6, ..., 42 at row
    // 10, then back down to 6.
    int start = s * 40 / 2 - 1;
    int span = 2;
    for (int r = 0; r < s * 20; ++r) {
        int py = top + r;
        if (py >= 0 && py < limitH) {
            uint16_t* row = rowOf(target, py);
            // Each row is clipped to the view and the target. Its pixels are blended with colour
            // at the given opacity in the surface's own layout rather than overwritten.
            int from = std::max(left + start, 0);
            int to = std::min(left + start + span, limitW);
            for (int px = from; px < to; ++px)
                row[px] = blend(row[px], colour, opacity, layout);
        }
        if (r < middle) {
            start -= 2;
            span += 4;
        } else {
            start += 2;
            span -= 4;
        }
    }
}

void ClearSurface16(platform::Surface* surface, int width, int height) {
    if (!surface) return;
    platform::DDSURFACEDESC2 desc;
    // Unlike the two wrappers below, this lock passes no DDLOCK_WAIT; a failed lock returns with
    // the surface left as it was.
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

void DrawCellDiamond(int opacity, uint16_t colour, int size, int x, int y, int viewX, int viewY,
                     platform::Surface* surface) {
    if (!surface) return;
    platform::DDSURFACEDESC2 desc;
    if (platform::FAILED(surface->Lock(nullptr, &desc, platform::DDLOCK_WAIT))) return;
    DrawCellDiamond16(lockedPixels(desc), surfaceLayout(desc), opacity, colour, size, x, y, viewX, viewY);
    surface->Unlock(nullptr);
}
