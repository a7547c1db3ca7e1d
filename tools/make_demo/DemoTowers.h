#pragma once

#include "records/OfficerRecord.h"

#include <array>
#include <cstdint>
#include <vector>

class City;
class Kingdom;
class Troop;

namespace demotowers {

// The castle's corner towers: the diamond of walls has one at each of its four corners.
enum class Corner { kTop, kLeft, kRight, kBottom };

// Mans one of the castle's corner towers with a bowman of the tower kind, as the stage start finds a
// tower: the troop stands on the corner's unit cell in the kingdom's field list and the city's
// first tower slot names it. `person` numbers its officer.
Troop* RaiseTower(Kingdom& kingdom, City& city, Corner corner, int person, int soldierType);

// The general table's row of a castle's tower for the castle's size (1 to 4): a bowman of the tower
// kind, stronger with each size.
std::array<uint8_t, OfficerLayout::kSize> TowerTemplate(int row, int size, int soldierType);

// "ArrowTower.code": what a castle's growth stamps over each of its towers, one pattern per size the
// castle grows to. A tower's footprint is the two-cell diamond hanging from the even row above its
// corner, and the corner the towers stand on is a side corner: the footprint's lower outline is the
// courtyard cell beside the corner, the corner with the tower's picture, and the wall below it.
std::vector<uint8_t> ArrowTowerCode();

} // namespace demotowers
