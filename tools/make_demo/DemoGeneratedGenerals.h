#pragma once

#include "records/OfficerRecord.h"

#include <array>
#include <cstdint>

// The general table's row `row` as the random map draws it: a ruler or officer of the generated
// kingdoms' pool, a village elder, a bandit leader, a cave beast or tomb monster, or a standby
// soldier of a generated castle.
// False (the block left alone) for a row the generator never reads.
bool DemoGeneratedGeneral(int row, std::array<uint8_t, OfficerLayout::kSize>& block);
