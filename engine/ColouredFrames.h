#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// 16-bit copies of the unit animations' frames (rows of palette indexes), each made the first
// time a frame is drawn through a colour table, facing either way: a troop then costs a keyed copy
// of its rows, not a colour lookup per pixel. The frames must stay put while copies of them are
// kept. The copies share a few large blocks; when those are full, or too many frames or colour
// tables are seen, every copy is forgotten and made again as the frames are drawn, so memory stays
// bounded and a long battle allocates nothing once the blocks exist.
class ColouredFrames {
public:
    static constexpr size_t kBlockPixels = size_t(2) << 20; // 4 MB a block
    static constexpr size_t kMaxBlocks = 16;
    static constexpr size_t kSlots = 8192;
    static constexpr size_t kMaxTables = 64;

    explicit ColouredFrames(size_t blockPixels = kBlockPixels, size_t maxBlocks = kMaxBlocks)
        : blockPixels_(blockPixels), maxBlocks_(maxBlocks) {}

    // The w x h pixels of `pixels` (rows w apart) as colours[index], each row reversed when
    // `mirrored`. Null when the frame is empty or larger than a block.
    const uint16_t* Find(const uint8_t* pixels, int w, int h, bool mirrored, const uint16_t* colours);
    // Forgets every copy, keeping the blocks for the next ones.
    void Clear();
    // Copies kept now.
    size_t Count() const { return used_; }

private:
    struct Slot {
        const uint8_t* pixels = nullptr;
        int32_t w = 0, h = 0;
        uint32_t table = 0;
        bool mirrored = false;
        const uint16_t* copy = nullptr;
    };
    int TableOf(const uint16_t* colours);
    uint16_t* Take(size_t n);

    std::vector<Slot> slots_; // open addressing; empty while nothing is kept
    size_t used_ = 0;
    std::vector<std::array<uint16_t, 256>> tables_;
    size_t lastTable_ = 0;
    size_t blockPixels_, maxBlocks_;
    std::vector<std::unique_ptr<uint16_t[]>> blocks_;
    size_t block_ = 0, blockUsed_ = 0;
};
