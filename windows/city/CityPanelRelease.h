#pragma once

class City;

// The player no longer holds the city (it changed owner, or it is gone): everything that shows it
// or acts for it lets go. Its command, town or camp panel closes with its building, recruiting,
// stock and transport windows; the panels and market of its sub-castles close; a building
// placement or a city order under way for it ends; it is no longer the map's selection. The side
// panels those windows locked take input again. Nothing happens for a city nobody shows.
void ReleaseCityPanels(City* city);

// Whether the local player's kingdom holds the city: only then may its panels buy or build.
bool PlayerHoldsCity(const City* city);
