#pragma once

// The count CountingNew.h keeps, for the other source files of a program that counts.

#include <atomic>
#include <cstddef>
#include <cstdint>

inline std::atomic<uint64_t> Allocations{0};
// Set while measured frames run: each allocation then passes through AllocationInFrame, where a
// debugger's breakpoint shows who asked.
inline std::atomic<bool> InMeasuredFrame{false};

[[gnu::noinline]] inline void AllocationInFrame(std::size_t n) {
    asm volatile("" : : "r"(n) : "memory");
}
