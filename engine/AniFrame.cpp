/*
 * Loads, frees and draws single frames of a 16-bit picture file. The file begins with three 32-bit
 * values (frame count, width, height), followed by records that each hold a 16-byte header (x
 * offset, y offset, width, height), then width x height pixels, then as many mask bytes.
 * DecodeAniFrame works on the whole file in memory and LoadAniFrameFile reads only the one record
 * from disk; both locate frame n from the file header's size and pass the record to
 * ReadAniFrameRecord, which copies it into two locked global memory blocks. FreeAniFrame unlocks
 * and frees those blocks, and DrawAniFrameOnSurface locks a surface around DrawAniFrameBits'
 * clipped copy.
 */
#include "engine/AniFrame.h"

#include "engine/ByteReader.h"
#include "engine/PixelFormat.h"
#include "platform/Files.h"
#include "platform/Surface.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

void FreeAniFrame(AniFrame* frame) {
    // Null is ignored; either block may be missing when this is called on a half-built frame from
    // ReadAniFrameRecord.
    if (!frame) return;
    if (frame->maskBlock) {
        platform::GlobalUnlock(frame->maskBlock);
        platform::GlobalFree(frame->maskBlock);
    }
    if (frame->pixelBlock) {
        platform::GlobalUnlock(frame->pixelBlock);
        platform::GlobalFree(frame->pixelBlock);
    }
    delete frame;
}

AniFrame* ReadAniFrameRecord(ByteReader& in) {
    const int32_t x = in.i32();
    const int32_t y = in.i32();
    const int32_t w = in.i32();
    const int32_t h = in.i32();
    // Bounding both sides by kMaxAniFrameSide before multiplying keeps count and count * 3 from
    // overflowing.
    if (!in.ok() || w <= 0 || h <= 0 || w > kMaxAniFrameSide || h > kMaxAniFrameSide) return nullptr;
    const size_t count = size_t(w) * size_t(h);
    // Each pixel takes three bytes, two of colour and one of mask; for example, 100 x 50 needs
    // 15000 bytes left in the reader before anything is allocated.
    if (!in.has(count * 3)) return nullptr;

    auto* frame = new AniFrame;
    frame->xOffset = x;
    frame->yOffset = y;
    frame->width = w;
    frame->height = h;
    frame->pixelBlock = platform::GlobalAlloc(platform::GHND, count * 2);
    frame->maskBlock = platform::GlobalAlloc(platform::GHND, count);
    frame->pixels = static_cast<uint16_t*>(platform::GlobalLock(frame->pixelBlock));
    frame->mask = static_cast<uint8_t*>(platform::GlobalLock(frame->maskBlock));
    // If either block could not be allocated or locked, FreeAniFrame releases whatever was
    // obtained.
    if (!frame->pixels || !frame->mask) {
        FreeAniFrame(frame);
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i)
        frame->pixels[i] = in.u16();
    in.bytes(frame->mask, count);
    // Pixels are stored as 565; a 555 display converts them in place after reading.
    if (PixelFormat == 555) ConvertRgb565To555(frame->pixels, w, h);
    return frame;
}

AniFrame* DecodeAniFrame(std::span<const uint8_t> file, int n) {
    ByteReader in(file);
    const uint32_t count = in.u32();
    const uint32_t w = in.u32();
    const uint32_t h = in.u32();
    if (!in.ok() || n < 0 || uint32_t(n) >= count) return nullptr;
    // Locating frame n assumes every record has the header's width and height: with w = h = 10 the
    // stride is 316, so frame 2 starts at 12 + 632 = 644.
    const uint64_t stride = uint64_t(w) * h * 3 + 16;
    const uint64_t at = 12 + uint64_t(n) * stride;
    if (at > file.size()) return nullptr;
    in.seek(size_t(at));
    return ReadAniFrameRecord(in);
}

namespace {

// Exactly `count` bytes at the file's position into `out`.
bool ReadExactly(platform::HFILE f, uint8_t* out, size_t count) {
    // _lread takes a 32-bit count, so larger requests fail outright; an empty request succeeds
    // without reading.
    return count == 0 ||
           (count <= UINT32_MAX && platform::_lread(f, out, uint32_t(count)) == uint32_t(count));
}

// Frame n read from the open file: its header, then only that frame's record. A picture file holds
// some forty full-screen frames, and a window that takes two of them must not wait for all. Every
// size a header claims is held against the file's length before anything is allocated for it.
AniFrame* ReadFileFrame(platform::HFILE f, int n) {
    const int32_t length = platform::_llseek(f, 0, platform::FILE_END);
    if (length < 0 || platform::_llseek(f, 0, platform::FILE_BEGIN) != 0) return nullptr;
    uint8_t header[12];
    if (!ReadExactly(f, header, sizeof header)) return nullptr;
    ByteReader in(header, sizeof header);
    const uint32_t count = in.u32();
    const uint32_t w = in.u32();
    const uint32_t h = in.u32();
    if (!in.ok() || n < 0 || uint32_t(n) >= count) return nullptr;
    const uint64_t at = 12 + uint64_t(n) * (uint64_t(w) * h * 3 + 16);
    // Because at + 16 does not exceed the 32-bit file length, the int32_t cast of at is exact.
    if (at + 16 > uint64_t(length) || platform::_llseek(f, int32_t(at), platform::FILE_BEGIN) != int32_t(at))
        return nullptr;
    uint8_t frameHeader[16];
    if (!ReadExactly(f, frameHeader, sizeof frameHeader)) return nullptr;
    ByteReader size(frameHeader + 8, 8);
    const int32_t fw = size.i32();
    const int32_t fh = size.i32();
    if (fw <= 0 || fh <= 0 || fw > kMaxAniFrameSide || fh > kMaxAniFrameSide) return nullptr;
    const uint64_t body = uint64_t(fw) * uint64_t(fh) * 3;
    // This cannot underflow, since at + 16 <= length was checked above.
    if (body > uint64_t(length) - at - 16) return nullptr;
    // The header and body are joined so that ReadAniFrameRecord parses one contiguous record, as
    // it does for an in-memory file.
    std::vector<uint8_t> record(16 + size_t(body));
    std::copy(std::begin(frameHeader), std::end(frameHeader), record.begin());
    if (!ReadExactly(f, record.data() + 16, size_t(body))) return nullptr;
    ByteReader frame(record);
    return ReadAniFrameRecord(frame);
}

} // namespace

AniFrame* LoadAniFrameFile(const char* name, int n) {
    if (!name || !*name) return nullptr;
    const platform::HFILE f = platform::_lopen(name, platform::OF_READ);
    if (f == platform::HFILE_ERROR) return nullptr;
    AniFrame* frame = ReadFileFrame(f, n);
    platform::_lclose(f);
    return frame;
}

void DrawAniFrameBits(const AniFrame* frame, int x, int y, uint16_t* bits, int pitchBytes, int areaWidth,
                      int areaHeight, bool blend) {
    if (!frame || !bits || !frame->pixels || !frame->mask) return;
    const int w = frame->width;
    const int h = frame->height;
    // Rows and columns whose source lies outside the blocks or whose target lies outside the area
    // are left out; inside, the pixels are those of the frame's full-size walk from its offsets.
    // Offsets and positions come from files and callers: bound them in 64 bits.
    const int64_t xo = frame->xOffset, yo = frame->yOffset;
    // For example, h = 10, yo = 3, y = -2 and areaHeight = 5 give r0 = 2 and r1 = 7, so source
    // rows 5..9 land on target rows 0..4.
    const int64_t r0 = std::max<int64_t>({0, -yo, -int64_t(y)});
    const int64_t r1 = std::min<int64_t>({h, h - yo, int64_t(areaHeight) - y});
    const int64_t c0 = std::max<int64_t>({0, -xo, -int64_t(x)});
    const int64_t c1 = std::min<int64_t>({w, w - xo, int64_t(areaWidth) - x});
    if (r0 >= r1 || c0 >= c1) return;

    auto* base = reinterpret_cast<uint8_t*>(bits);
    for (int64_t r = r0; r < r1; ++r) {
        // Rows are addressed by pitchBytes, which may exceed the width's byte size.
        auto* out = reinterpret_cast<uint16_t*>(base + ptrdiff_t(y + r) * pitchBytes);
        const ptrdiff_t row = ptrdiff_t(r + yo) * w + xo;
        for (int64_t c = c0; c < c1; ++c) {
            const uint16_t s = frame->pixels[row + c];
            const uint8_t m = frame->mask[row + c];
            uint16_t& d = out[x + c];
            // Unblended, or with mask 0, a pixel value of 0 is transparent; mask 255 copies the
            // pixel, and other mask values mix it with the target, weighted by the mask byte.
            if (!blend || m == 0) {
                if (s != 0) d = s;
            } else if (m == 255) {
                d = s;
            } else {
                d = BlendPixel16(d, s, m);
            }
        }
    }
}

void DrawAniFrameOnSurface(const AniFrame* frame, int x, int y, platform::Surface* surface, bool blend) {
    if (!frame || !surface) return;
    platform::DDSURFACEDESC2 desc;
    // A failed lock draws nothing; the lock's description supplies the pointer, pitch and size
    // used for clipping.
    if (platform::FAILED(surface->Lock(nullptr, &desc, platform::DDLOCK_WAIT))) return;
    DrawAniFrameBits(frame, x, y, static_cast<uint16_t*>(desc.lpSurface), desc.lPitch, int(desc.dwWidth),
                     int(desc.dwHeight), blend);
    surface->Unlock(nullptr);
}
