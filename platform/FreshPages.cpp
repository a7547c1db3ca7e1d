#include "platform/FreshPages.h"

#include <cstdint>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KARDOL_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KARDOL_OWN_ALLOCATOR 1
#endif
#endif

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

void KeepWarmFreeMemory(size_t bytes) {
#if defined(__GLIBC__) && !defined(KARDOL_OWN_ALLOCATOR)
    // A surface or a picture file of the game is under a megabyte; blocks below this stay in the
    // heap when freed, and so does its freed top up to eight times as much.
    constexpr size_t kKeptBlocks = size_t(4) << 20;
    mallopt(M_MMAP_THRESHOLD, int(kKeptBlocks));
    mallopt(M_TRIM_THRESHOLD, int(8 * kKeptBlocks));
    if (bytes == 0 || bytes >= kKeptBlocks) return;
    auto* block = static_cast<volatile unsigned char*>(std::malloc(bytes));
    if (!block) return;
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096);
    for (size_t at = 0; at < bytes; at += page)
        block[at] = 0;
    std::free(const_cast<unsigned char*>(block));
#else
    // The sanitizers' allocator has no such settings.
    (void)bytes;
#endif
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
