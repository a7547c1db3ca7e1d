#pragma once

class City;
class Kingdom;
class Troop;

namespace demotowers {

// Mans the castle's right corner tower with a bowman of the tower kind, as the stage start finds a
// tower: the troop stands on the corner's unit cell in the kingdom's field list and the city's
// first tower slot names it. `person` numbers its officer.
Troop* RaiseTower(Kingdom& kingdom, City& city, int person, int soldierType);

} // namespace demotowers
