/*
 * Turns frames of 8-bit palette indexes into 16-bit copies and keeps each copy under a key of
 * frame address, size, colour table and facing. Find interns the colour table through TableOf,
 * probes an open-addressed slot table, and on a miss takes space from pooled blocks through Take
 * and fills it through the table. When slots reach three quarters, the blocks run out, or a table
 * past kMaxTables appears, Clear drops every entry and table but keeps the blocks, and Find starts
 * again.
 */
#include "engine/ColouredFrames.h"

#include <algorithm>
#include <cstring>

namespace {

// The key uses the frame's address, not its pixels, so equal frames at two addresses get two
// copies.
size_t Hash(const uint8_t* pixels, int w, int h, uint32_t table, bool mirrored) {
    uint64_t k = reinterpret_cast<uintptr_t>(pixels);
    k ^= (uint64_t(uint32_t(w)) << 16 | uint32_t(h)) * 0x9E3779B97F4A7C15ULL;
    k ^= (uint64_t(table) << 1 | uint64_t(mirrored)) * 0xC2B2AE3D27D4EB4FULL;
    k ^= k >> 29;
    k *= 0xBF58476D1CE4E5B9ULL;
    k ^= k >> 32;
    return size_t(k);
}

} // namespace

// Tables are matched by contents. The last match is compared first, so a run of draws with one
// table costs a single 512-byte compare.
int ColouredFrames::TableOf(const uint16_t* colours) {
    const size_t bytes = 256 * sizeof(uint16_t);
    if (lastTable_ < tables_.size() && std::memcmp(tables_[lastTable_].data(), colours, bytes) == 0)
        return int(lastTable_);
    for (size_t i = 0; i < tables_.size(); ++i)
        if (std::memcmp(tables_[i].data(), colours, bytes) == 0) return int(lastTable_ = i);
    // Slots store table indexes, so dropping the tables must drop every copy with them.
    if (tables_.size() == kMaxTables) Clear();
    if (tables_.capacity() == 0) tables_.reserve(kMaxTables);
    std::array<uint16_t, 256>& t = tables_.emplace_back();
    std::memcpy(t.data(), colours, bytes);
    return int(lastTable_ = tables_.size() - 1);
}

// Space is handed out in order. A request that does not fit the current block's rest starts the
// next block and leaves that rest unused: with 2,097,152 pixels a block and 2,097,000 used, n =
// 200 moves on. After Clear, block_ returns to 0 and reuses the blocks already made. New blocks
// are left unfilled because Find writes every pixel it takes.
uint16_t* ColouredFrames::Take(size_t n) {
    if (n > blockPixels_) return nullptr;
    if (block_ < blocks_.size() && blockUsed_ + n > blockPixels_) {
        ++block_;
        blockUsed_ = 0;
    }
    if (block_ == maxBlocks_) return nullptr;
    if (block_ == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<uint16_t[]>(blockPixels_));
    uint16_t* p = blocks_[block_].get() + blockUsed_;
    blockUsed_ += n;
    return p;
}

void ColouredFrames::Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
    tables_.clear();
    lastTable_ = 0;
    block_ = blockUsed_ = 0;
}

const uint16_t* ColouredFrames::Find(const uint8_t* pixels, int w, int h, bool mirrored,
                                     const uint16_t* colours) {
    if (!pixels || w <= 0 || h <= 0) return nullptr;
    const size_t n = size_t(w) * size_t(h);
    // With a frame larger than a block, or no blocks allowed, Take could never succeed, and the
    // clear-and-retry below would not end.
    if (n > blockPixels_ || maxBlocks_ == 0) return nullptr;
    if (slots_.empty()) {
        slots_.resize(kSlots);
        blocks_.reserve(maxBlocks_);
    }
    const uint32_t table = uint32_t(TableOf(colours));
    const size_t mask = kSlots - 1;
    // kSlots is a power of two (8192), so the mask keeps the index in range.
    size_t i = Hash(pixels, w, h, table, mirrored) & mask;
    // A null copy marks an empty slot. Keeping the load under 6144 of 8192 guarantees one exists,
    // so probing ends.
    for (; slots_[i].copy; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.pixels == pixels && s.w == w && s.h == h && s.table == table && s.mirrored == mirrored)
            return s.copy;
    }
    // Three quarters full keeps the probes short; a full set of blocks starts again.
    uint16_t* copy = used_ < kSlots / 4 * 3 ? Take(n) : nullptr;
    if (!copy) {
        Clear();
        // After Clear, used_ is 0, the block cursor is at 0, and n fits a block, so the second
        // call's Take succeeds and this recursion goes one level deep.
        return Find(pixels, w, h, mirrored, colours);
    }
    for (int row = 0; row < h; ++row) {
        const uint8_t* in = pixels + size_t(row) * size_t(w);
        uint16_t* out = copy + size_t(row) * size_t(w);
        // Mirrored rows are read from the end: with w = 3, out[0] is colours[in[2]].
        if (mirrored)
            for (int col = 0; col < w; ++col)
                out[col] = colours[in[w - 1 - col]];
        else
            for (int col = 0; col < w; ++col)
                out[col] = colours[in[col]];
    }
    // i is the empty slot where the probe stopped.
    slots_[i] = Slot{pixels, w, h, table, mirrored, copy};
    ++used_;
    return copy;
}
