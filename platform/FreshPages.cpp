#include "platform/FreshPages.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {
namespace {

// Below this a block is a few pages: one request would cost about what it saves.
constexpr size_t kWorthAsking = size_t(64) << 10;

} // namespace

void MakePagesPresent(void* block, size_t bytes) {
    if (!block || bytes < kWorthAsking) return;
    static const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096);
    const uintptr_t start = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(page - 1);
    if (end <= start) return;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

std::unique_ptr<unsigned char[], FreeBlock> TakeZeroedBlock(size_t bytes) {
    // calloc knows when its block is fresh from the kernel, and zero already: it clears only a
    // block used before.
    void* block = std::calloc(1, bytes ? bytes : 1);
    if (!block) throw std::bad_alloc();
    MakePagesPresent(block, bytes);
    return std::unique_ptr<unsigned char[], FreeBlock>(static_cast<unsigned char*>(block));
}

} // namespace platform
