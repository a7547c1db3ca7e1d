#pragma once

#include "records/OfficerRecord.h"

#include <array>
#include <cstdint>

// The rulers of the demo's kingdoms: each kingdom names its ruler by a general template row of his
// own, so that the battle record, the stage list and the notices name the lord of each kingdom.
namespace demorulers {

// The template row of the ruler of side 1..3; 0 for another side.
int RulerRow(int side);
// Fills the ruler's template when the row is a ruler's; false (block untouched) otherwise.
bool RulerTemplate(int row, std::array<uint8_t, OfficerLayout::kSize>& block);

} // namespace demorulers
