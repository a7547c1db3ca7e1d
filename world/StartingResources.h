#pragma once

#include <cstdint>

// A city's starting resources by resource level 0..3: the share of the base values, the base
// values of people, gold, grain and waiting soldiers, and the development, commerce and morale
// limits.
namespace startingresources {
inline constexpr int32_t kPercent[4] = {30, 50, 70, 100};
inline constexpr int32_t kBase[4] = {1600, 3200, 32000, 400};
inline constexpr int32_t kCaps[4][3] = {{100, 100, 100}, {120, 120, 100}, {140, 140, 100}, {160, 160, 100}};
// The city block's columns: "人口", "金", "糧", "待命士兵", then the three limits.
inline constexpr uint32_t kBaseColumns[4] = {32, 36, 40, 44};
inline constexpr uint32_t kCapColumn = 60;
} // namespace startingresources
