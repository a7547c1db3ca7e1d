#pragma once

class BattleMap;

namespace demowalls {

// Lays short stretches of wall walk on the lines a city looks along for a free wall cell, so that
// the archers it sends up have somewhere to post: two walkable wall cells in each direction, the nearest
// that lie on the map.
// The city is given by its unit cell, the centre of that search.
void LayWallPosts(BattleMap& map, int cityX, int cityUnitY);

} // namespace demowalls
