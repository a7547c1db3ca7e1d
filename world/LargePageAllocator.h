#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <sys/mman.h>

// Storage for the generator's grids and buffers of tens of megabytes. Taken page by page, such a
// block costs one fault per 4 KB, which is most of a large map's generation; an aligned block with
// the kernel's large pages asked for takes one per 2 MB. Smaller blocks come from the heap.
template <typename T>
struct LargePageAllocator {
    using value_type = T;
    static constexpr size_t kLargePage = size_t(2) << 20;

    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kLargePage) return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        // Mapped one large page over, then trimmed to an aligned block of whole large pages.
        const size_t span = Rounded(bytes);
        void* raw =
            ::mmap(nullptr, span + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const uintptr_t start = uintptr_t(raw), aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
        if (aligned > start) ::munmap(raw, aligned - start);
        const size_t tail = kLargePage - (aligned - start);
        if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + span), tail);
        ::madvise(reinterpret_cast<void*>(aligned), span, MADV_HUGEPAGE);
        return reinterpret_cast<T*>(aligned);
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kLargePage) {
            ::operator delete(p, std::align_val_t(alignof(T)));
            return;
        }
        ::munmap(p, Rounded(bytes));
    }

    template <typename U>
    bool operator==(const LargePageAllocator<U>&) const {
        return true;
    }

private:
    static size_t Rounded(size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }
};
