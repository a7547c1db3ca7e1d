#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The sums a save writes beside its slot's files: each file's name, size and FNV-1a hash, as the
// save read them back from the disk. The sums file is written last into the staging folder and so
// also marks the staged set as complete; a load compares the slot against it before the running
// game is touched.
struct SaveSum {
    std::string leaf;
    uint64_t size = 0;
    uint64_t hash = 0;
};

uint64_t SaveSumHash(std::span<const uint8_t> bytes);
std::string FormatSaveSums(const std::vector<SaveSum>& sums);
// None when the text is not a whole sums file: a bad head line, a line cut short, a name with a
// folder in it, a number that does not parse, or more entries than a slot has files.
std::optional<std::vector<SaveSum>> ParseSaveSums(std::span<const uint8_t> text);
