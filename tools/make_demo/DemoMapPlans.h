#pragma once

#include "DemoGround.h"

#include <cstdint>

// Where a stage's map puts its land, its river and its castles. The list's stages share the demo
// stage's map; the second act lands on a steppe of its own, where the river runs across the whole
// map between blue's two castles in the north-west and the Scarlet Tide's two south-east of it, the
// ferry on the far bank.
namespace demomaps {

struct Place {
    int x = 0, y = 0;
};

struct CastleSite {
    int x = 0, y = 0, scale = 1;
};

struct Plan {
    uint16_t ground = 100; // the land's ground cell
    demoground::Course river;
    // Blue's keep, blue's second castle, then red's two, as a stage's look names them; a castle's y
    // counts the map's rows.
    CastleSite castles[4];
    // Where red's three roaming scouts start; a troop's y counts pairs of rows.
    Place scouts[3];
};

const Plan& PlanOf(int stageNumber);

} // namespace demomaps
