#pragma once

#include <string>

class GameController;

// The autoplay seam's saved games: KARDOL_SAVE_AT="frames:slot" saves the running stage to that
// slot once the autoplay has run that many frames and ends the run there; KARDOL_LOAD="slot"
// starts the autoplay from that slot instead of from the stage; KARDOL_CENSUS names a file that
// takes the census of the world at the save, or right after the load (the load then saves the
// world it got to KARDOL_LOAD_RESAVE's slot when that is set).
struct AutoplaySlots {
    long saveAtFrame = 0;
    int saveSlot = -1;
    int loadSlot = -1;
    int resaveSlot = -1;
    // KARDOL_SAVE_KILL_AT="n": the save kills the game just before the n-th rename of a file over
    // its slot (its moves, the sums last, then any putting back), as a power cut or a kill there
    // would; the next load shows what the slot then holds.
    int killAtRename = 0;
    std::string census;
};

// False with `error` for a value that cannot be what the caller meant.
bool ReadAutoplaySlots(AutoplaySlots& out, std::string& error);

// Every troop, city and kingdom of the running stage, one line each in a fixed order: what a save
// must give back. `played` adds what a scripted player's dump checks beyond that: each troop's
// mana, status bits (a save need not keep a status that has no timer) and order modes, each
// kingdom's relations and goodwill toward the others, and each city's soldiers in training and
// waiting in its reserve.
std::string WorldCensus(bool played = false);

// Saves to the slot and writes the census first when asked. True when the census and the slot were
// written; else the failure is told on the error stream (the census's in "Error.lst" too), and a
// census that could not be written leaves the slot as it was.
bool AutoplaySave(GameController& c, const AutoplaySlots& slots);
// Loads the slot as the running game and writes the census. False, told on the error stream, when
// the slot could not be read, the census or the re-save asked for could not be written.
bool AutoplayLoad(GameController& c, const AutoplaySlots& slots);
