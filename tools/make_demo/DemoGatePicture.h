#pragma once

#include "DemoCastle.h"
#include "tools/gamefiles/GameFileWriters.h"

#include <cstdint>
#include <vector>

// The castle gate as the map shows it: the door patterns stamp one overlay sprite on the gate's
// centre cell, a gatehouse in the wall line whose door is shut, open or broken.
namespace demogatepicture {

// The gate sprites' overlay ids: the map view takes overlays from this id on for gates.
constexpr uint16_t kFirstGateSprite = 3876;

// The gatehouse for a direction (0 or 1) and state (0 shut, 1 open, 2 broken).
democastle::Sprite GateSprite(int direction, int state);
// Grows the sprite table with empty entries up to the gate sprites and adds them: one per
// direction and state, direction * 3 + state after the first.
void AddGateSprites(std::vector<democastle::Sprite>& sprites);
// "door.code": six patterns a style, each a one-cell footprint that names its gate sprite and
// carries no mask, so that it changes only the picture.
gamefiles::Bytes DoorCode();

} // namespace demogatepicture
