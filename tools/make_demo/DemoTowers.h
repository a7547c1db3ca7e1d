#pragma once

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

} // namespace demotowers
