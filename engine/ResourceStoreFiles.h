#pragma once

#include "platform/FreshPages.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Whole-file reads for the loaders: each format is then parsed from memory, so every size and
// offset is checked against the bytes the file really has.

// Files larger than this are refused: no data file of the game comes near it.
constexpr size_t kMaxGameFileSize = size_t{256} << 20;

// The whole file through the game's file layer, into storage of `size` bytes that `storage` hands
// out for `target`; false when the file is missing, unreadable or too large.
bool ReadGameFileInto(const char* name, uint8_t* (*storage)(void* target, size_t size), void* target);

// The whole file into `out`, whatever storage its allocator takes (the random map's sources are
// megabytes and go to large pages); false, with `out` empty, when missing, unreadable or too large.
template <typename Allocator>
bool ReadGameFile(const char* name, std::vector<uint8_t, Allocator>& out) {
    out.clear();
    const auto storage = [](void* target, size_t size) {
        auto& bytes = *static_cast<std::vector<uint8_t, Allocator>*>(target);
        platform::ResizeWithPagesPresent(bytes, size);
        return bytes.data();
    };
    const bool ok = ReadGameFileInto(name, storage, &out);
    if (!ok) out.clear();
    return ok;
}
