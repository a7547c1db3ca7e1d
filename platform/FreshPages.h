#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

// Large zeroed blocks with their pages made present in one call. Touched page by page, a fresh
// block costs a fault per 4 KB, and on a virtual machine each fault is dear: a full-screen surface
// then costs more to bring in than to draw many times over.
namespace platform {

// Asks for the whole pages inside [block, block + bytes) to be present and writable. Only a hint:
// a kernel without the request leaves them to come in as they are touched.
void MakePagesPresent(void* block, size_t bytes);

// Leaves `bytes` of the allocator's memory written once and free, for the next blocks to take:
// written memory costs a fraction of fresh memory to use. For a moment the program waits anyway,
// such as the first frame period. Blocks of a few megabytes stay with the allocator when freed
// from then on, instead of going back to the kernel and coming again fresh.
void KeepWarmFreeMemory(size_t bytes);

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};

// A zeroed block of `bytes` (at least one), its pages present; throws std::bad_alloc.
std::unique_ptr<unsigned char[], FreeBlock> TakeZeroedBlock(size_t bytes);

// Resizes a vector of plain values to `count`; storage it grows into has its pages made present
// before the new values are written.
template <typename Vector>
void ResizeWithPagesPresent(Vector& values, size_t count) {
    if (count > values.capacity()) {
        values.reserve(count);
        MakePagesPresent(values.data(), values.capacity() * sizeof(*values.data()));
    }
    values.resize(count);
}

} // namespace platform
