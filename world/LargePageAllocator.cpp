#include "world/LargePageAllocator.h"

#include <algorithm>
#include <mutex>
#include <sys/mman.h>

namespace largepages {
namespace {

// Enough for one generation of the largest map: its grid, both source maps and their bytes.
constexpr size_t kKeptBlocks = 8;
constexpr size_t kKeptBytes = size_t(192) << 20;

struct Kept {
    void* block;
    size_t span;
};

struct Pool {
    std::mutex lock;
    Kept blocks[kKeptBlocks] = {};
    size_t count = 0;
    size_t bytes = 0;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

void Unmap(const Kept& k) {
    ::munmap(k.block, k.span);
}

} // namespace

void* Take(size_t span) {
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        for (size_t i = 0; i < pool.count; ++i) {
            if (pool.blocks[i].span != span) continue;
            void* block = pool.blocks[i].block;
            pool.bytes -= span;
            std::copy(pool.blocks + i + 1, pool.blocks + pool.count, pool.blocks + i);
            --pool.count;
            return block;
        }
    }
    // Mapped one large page over, then trimmed to an aligned block of whole large pages.
    void* raw =
        ::mmap(nullptr, span + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = uintptr_t(raw), aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const size_t tail = kLargePage - (aligned - start);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + span), tail);
    ::madvise(reinterpret_cast<void*>(aligned), span, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void Give(void* block, size_t span) {
    if (span > kKeptBytes) {
        Unmap({block, span});
        return;
    }
    // The contents are not kept: the kernel may take the pages back, which then read as zero.
    ::madvise(block, span, MADV_FREE);
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    // The oldest blocks make room.
    while (pool.count == kKeptBlocks || pool.bytes + span > kKeptBytes) {
        Unmap(pool.blocks[0]);
        pool.bytes -= pool.blocks[0].span;
        std::copy(pool.blocks + 1, pool.blocks + pool.count, pool.blocks);
        --pool.count;
    }
    pool.blocks[pool.count++] = {block, span};
    pool.bytes += span;
}

} // namespace largepages
