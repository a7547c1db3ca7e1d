#pragma once

class Troop;

// Puts a person into a kind-4 sub-castle of a random city whose second occupant is free and which
// has room, rested and loyal as its template; up to 23 tries. True when one took it.
bool PlaceInRandomSubCastle(Troop* troop);
