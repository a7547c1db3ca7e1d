#pragma once

#include "records/OfficerRecord.h"

#include <array>
#include <cstdint>

// A young officer of blue's who comes of age late in the frontier's year: on the fifteenth of his
// birth month he appears in the market of blue's capital, the first sub-castle of its kind there.
namespace democomingofage {

// A row no pool, follower table or stage uses; past row 249, so the fifteenth brings him, not the fifth.
constexpr int kRow = 390;
constexpr const char* kName = "Yue Ping";
constexpr int32_t kBirthYear = 190, kBirthMonth = 11;
// The frontier, the stage list's sixth battle: the only one whose year runs past its third month.
constexpr int kStage = 6;

// Fills his template when the row is his; false (block untouched) otherwise.
bool Template(int row, std::array<uint8_t, OfficerLayout::kSize>& block);

} // namespace democomingofage
