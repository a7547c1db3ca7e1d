#pragma once

#include <cstdint>

class City;
class Kingdom;

namespace demogates {

// The centre (unit cell) of a gate of that direction in the demo's castle whose walls hang from
// map cell (x, row), row even: it closes the forecourt before the lower-right wall's doorway
// (direction 0) or the lower-left wall's middle (1). Its pieces stand on the forecourt's outer
// line and just before it; the cells from which its side opens it are the forecourt and the ground
// before it, clear of the castle's guard posts, which would hold it open.
void GateCentre(int32_t x, int32_t row, int32_t direction, int32_t& centreX, int32_t& centreY);

// Hangs a castle's gate in its lower-right wall, the castle's own cell carried as the cell of the
// city it belongs to.
void HangGate(Kingdom& kingdom, const City& castle);

} // namespace demogates
