#pragma once

// A scripted run's frame dump ("dump file" in KARDOL_INPUT) gets a text beside it, "file.txt": the
// game's mode, front-end scene, whether the battle clock runs, what holds the player's input (the
// panels' locks and grey, the pointer's capture, a command mode) and the selected troops' ids on the
// first line, the windows standing on the screen on the second, then the census of the running
// stage's world
// (every kingdom, city and troop), so that a script's checks read what the world holds as well as
// what the screen shows.
void InstallScriptDumpCensus();
