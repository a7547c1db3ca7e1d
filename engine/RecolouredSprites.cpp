/*
 * Builds and caches copies of sprite surfaces with a nation's colours swapped in, keyed by tile
 * and row. Find looks up the cached entry, checks it with Matches and rebuilds it through Make
 * when the source, size or colour lists differ. Make reads the locked surface and swaps colours
 * row by row. It keeps the result only if no drawn pixel became the key 0.
 */
#include "engine/RecolouredSprites.h"

#include "platform/PixelRows.h"
#include "platform/Surface.h"

#include <algorithm>

bool RecolouredSprites::Matches(const Copy& c, platform::Surface* src, int w, int h,
                                std::span<const uint16_t> from, std::span<const uint16_t> to) const {
    // Lists of unequal length never match, so such a request goes through Make each time and gets
    // no pixels.
    if (c.source != src || c.w != w || c.h != h || c.colourCount != from.size() || from.size() != to.size())
        return false;
    return std::equal(from.begin(), from.end(), c.colours.get()) &&
           std::equal(to.begin(), to.end(), c.colours.get() + from.size());
}

void RecolouredSprites::Make(Copy& c, platform::Surface* src, int w, int h, std::span<const uint16_t> from,
                             std::span<const uint16_t> to) {
    c.source = src;
    c.w = w;
    c.h = h;
    // A sprite drawn again in another nation's colours (a city taken) keeps its blocks.
    if (!c.colours || c.colourCount != from.size())
        c.colours = std::make_unique<uint16_t[]>(from.size() + to.size());
    c.colourCount = from.size();
    std::copy(from.begin(), from.end(), c.colours.get());
    std::copy(to.begin(), to.end(), c.colours.get() + from.size());
    // The old pixel block is taken out of the entry so that any early return leaves the entry
    // without pixels; the block is reused only while its size is still w x h.
    std::unique_ptr<uint16_t[]> pixels = std::move(c.pixels);
    if (pixels && c.pixelCount != size_t(w) * size_t(h)) pixels.reset();
    c.pixelCount = 0;
    if (from.size() != to.size()) return;
    platform::DDSURFACEDESC2 sd;
    if (src->Lock(nullptr, &sd, platform::DDLOCK_WAIT) != platform::DD_OK) return;
    if (!pixels) pixels = std::make_unique<uint16_t[]>(size_t(w) * size_t(h));
    const platform::ColourSwap swap(from.data(), to.data(), int(from.size()));
    const platform::KeyRange clear; // 0 alone
    bool keepable = true;
    for (int y = 0; y < h && keepable; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(sd.lpSurface) +
                                                           size_t(y) * sd.lPitch);
        uint16_t* out = pixels.get() + size_t(y) * size_t(w);
        platform::KeyedRecolourRow(out, in, w, clear, swap);
        // A drawn pixel whose swapped colour is 0 would vanish under the colour-keyed copy, so one
        // such pixel drops the whole copy and ends the scan.
        for (int x = 0; x < w; ++x)
            if (in[x] != 0 && out[x] == 0) keepable = false;
    }
    src->Unlock(nullptr);
    if (keepable) {
        c.pixels = std::move(pixels);
        c.pixelCount = size_t(w) * size_t(h);
    }
}

const uint16_t* RecolouredSprites::Find(int tile, int row, platform::Surface* src, int w, int h,
                                        std::span<const uint16_t> from, std::span<const uint16_t> to) {
    if (!src || w <= 0 || h <= 0 || tile < 0 || row < 0 || row > 0xFF) return nullptr;
    if (w > src->width() || h > src->height()) return nullptr;
    // The row fills the low 8 bits of the key, which is why rows above 0xFF are refused: tile 3,
    // row 5 gives key 0x305.
    Copy& c = copies_[uint32_t(tile) << 8 | uint32_t(row)];
    if (!Matches(c, src, w, h, from, to)) Make(c, src, w, h, from, to);
    // A copy that could not be kept still matches, so repeating the request returns null without
    // locking the surface again.
    return c.pixels.get();
}
