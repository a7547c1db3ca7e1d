#pragma once

#include <cstdint>
#include <vector>

class City;

namespace demoplots {

// Gives the city three empty field plots on open ground around its walls, on cells the
// placement pointer lands on, so a player can buy a building there.
void LayPlots(City& city);

// The layer cells a farm is drawn with: rows of crops on tilled earth, a diamond cell each.
std::vector<std::vector<uint16_t>> FieldCells();

// "farm.code": the farm's footprint, six cells across, laid with the field cells.
std::vector<uint8_t> FarmCode();

} // namespace demoplots
