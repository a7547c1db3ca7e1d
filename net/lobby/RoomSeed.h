#pragma once

#include <cstdint>

// The seed of a new room (0..12386): its generated map and the battle's shared random state grow
// from it, and it reaches the other stations in the room record.
uint32_t NewRoomSeed();
