#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

namespace platform {
class Surface;
}

// Copies of the map's sprites with a nation's colours swapped in, each made the first time the
// sprite is drawn for that nation: a marked building then costs a keyed copy a frame, not a
// colour search per pixel.
class RecolouredSprites {
public:
    // The w x h pixels of `src` (rows w apart) with every colour of `from` swapped for its entry
    // of `to`, 0 where the source holds the key 0. Null when a swap would turn a drawn pixel into
    // the key or the source cannot be read: the caller then swaps as it copies.
    const uint16_t* Find(int tile, int row, platform::Surface* src, int w, int h,
                         std::span<const uint16_t> from, std::span<const uint16_t> to);
    // Forgets every copy: the sprites they were made from are gone.
    void Clear() { copies_.clear(); }

private:
    struct Copy {
        platform::Surface* source = nullptr;
        int w = 0, h = 0;
        std::unique_ptr<uint16_t[]> colours; // from, then to
        size_t colourCount = 0;
        std::unique_ptr<uint16_t[]> pixels; // null: the swap cannot be kept
        size_t pixelCount = 0;
    };
    bool Matches(const Copy& c, platform::Surface* src, int w, int h, std::span<const uint16_t> from,
                 std::span<const uint16_t> to) const;
    void Make(Copy& c, platform::Surface* src, int w, int h, std::span<const uint16_t> from,
              std::span<const uint16_t> to);

    std::unordered_map<uint32_t, Copy> copies_;
};
