#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Blocks of whole large pages for the generator's grids and buffers of tens of megabytes. Taken
// page by page, such a block costs one fault per 4 KB, which is most of a large map's generation;
// an aligned block with the kernel's large pages asked for takes one per 2 MB. A block given back
// is kept for the next of its size, its pages left for the kernel to take back should it need
// them: the next generation of the same map finds its storage ready instead of having the
// kernel gather large pages again.
namespace largepages {

constexpr size_t kLargePage = size_t(2) << 20;

inline size_t Rounded(size_t bytes) {
    return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}
// A block of `span` bytes (whole large pages), aligned to a large page; throws std::bad_alloc.
void* Take(size_t span);
// Gives back a block that Take handed out with this span.
void Give(void* block, size_t span);

} // namespace largepages

// Storage of large pages for blocks of 2 MB and more; smaller blocks come from the heap.
template <typename T>
struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < largepages::kLargePage)
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        return static_cast<T*>(largepages::Take(largepages::Rounded(bytes)));
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < largepages::kLargePage) {
            ::operator delete(p, std::align_val_t(alignof(T)));
            return;
        }
        largepages::Give(p, largepages::Rounded(bytes));
    }

    template <typename U>
    bool operator==(const LargePageAllocator<U>&) const {
        return true;
    }
};
