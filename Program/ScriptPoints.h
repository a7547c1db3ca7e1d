#pragma once

// Points a scripted run (KARDOL_INPUT) may click by name, found where the game shows them when the
// step runs: "keep", a point of the player's keep's yard (ScriptKeep below) that no window covers;
// "keep-map", that city on the minimap; "ground", a point of bare ground that no window covers, where a click
// picks nothing and closes an open city; "general", the first of the player's generals in the field
// that is in view. A script that cannot know where the view stands clicks them as a
// person who looks first.
void InstallScriptPoints();

class City;
// The player's keep a script clicks: his marked city while he holds it, else the first keep he holds.
City* ScriptKeep();
