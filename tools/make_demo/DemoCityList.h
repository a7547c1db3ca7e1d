#pragma once

#include <cstdint>
#include <vector>

// The scenario's city list ("castle.ini"): the cities a generated map draws its keeps, villages and
// lairs from.
namespace democitylist {

// Names the generated keeps take, one a row, in the list's order.
constexpr int kKeepRows = 40;
// The lair, cave and tomb rows follow the keeps; the villages come last.
constexpr int kVillageRows = 4;

// The whole file: row count, row size, the rows.
std::vector<uint8_t> CityListFile();

} // namespace democitylist
