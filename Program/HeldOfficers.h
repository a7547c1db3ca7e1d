#pragma once

#include <cstdint>
#include <vector>

class Kingdom;

// The officer units a kingdom holds: its field troops still standing and the units waiting in its
// cities that a general of its own leads, the governors of its cities' sub-castles, and in a team
// game its units in allied cities. Each unit counts once, however many lists hold it: a city whose
// panel is open shows its units around it, and they stand in the field list as well then.
int32_t OfficerUnitsHeld(Kingdom& k, const std::vector<Kingdom*>& kingdoms, int32_t gameKind);
