#pragma once

// Counts every allocation of the program, so that a frame can show that it allocates nothing.
// Replaces the global operator new: include it in one source file of a program only. Kept out of
// line: inlined into a caller they confuse the compiler's pairing of allocation and release.

#include "bench/AllocationCount.h"

#include <cstdlib>
#include <new>

[[gnu::noinline]] void* operator new(std::size_t n) {
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (InMeasuredFrame.load(std::memory_order_relaxed)) AllocationInFrame(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
    return operator new(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
