/*
 * Implements global memory handles as zero-filled heap blocks. Each block has a header holding the
 * requested size and a lock count, and its bytes follow right after. GlobalLock raises the count
 * and returns those bytes, GlobalUnlock lowers it, and GlobalFree releases the whole block
 * whatever the count.
 */
#include "platform/GlobalMemory.h"

#include <cstdlib>

namespace platform {

// The header; the bytes follow it, aligned for any type.
struct alignas(std::max_align_t) GlobalBlock {
    size_t size;
    uint32_t locks;
};

namespace {
constexpr size_t HeaderSize = sizeof(GlobalBlock);
unsigned char* BytesOf(GlobalBlock* block) {
    return reinterpret_cast<unsigned char*>(block) + HeaderSize;
}
} // namespace

HGLOBAL GlobalAlloc(uint32_t /*flags*/, size_t bytes) {
    if (bytes > GlobalAllocLimit) return nullptr;
    // A request for 0 bytes still allocates one byte, but size stays 0, so GlobalLock refuses that
    // block.
    void* memory = std::calloc(1, HeaderSize + (bytes ? bytes : 1));
    if (!memory) return nullptr;
    auto* block = static_cast<GlobalBlock*>(memory);
    block->size = bytes;
    block->locks = 0;
    return block;
}

void* GlobalLock(HGLOBAL block) {
    if (!block || block->size == 0) return nullptr;
    ++block->locks;
    return BytesOf(block);
}

int GlobalUnlock(HGLOBAL block) {
    if (!block || block->locks == 0) return 0;
    // Two locks and then one unlock return 1, and a second unlock returns 0.
    return --block->locks != 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    std::free(block);
    return nullptr;
}

} // namespace platform
