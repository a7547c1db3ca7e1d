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
