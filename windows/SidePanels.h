#pragma once

#include <cstdint>

class City;

// Closes every open side panel of the game screen: the battle's end and a loaded game.
void CloseSidePanels();

// The player's own objects as the panels select them. Direction 0 the current city (kind 4 or 5:
// its sub-castle of that kind), 1 and 2 the previous and next city of the player's kingdom inside
// the view's bounds with the same kind (or with a sub-castle of kind 4 or 5). With keepSelection
// nothing changes: the answer says whether there is one. 0 when there is none.
int SelectPlayerObject(int direction, int32_t kind, uint8_t keepSelection);
// Tab: the next object of the kind of the selected building or sub-castle; 0 with neither.
int SelectNextPlayerObject();
// The view shows the object near its top left, inside the scroll bounds.
void CenterViewOnObject(City* object);
