#pragma once

#include <string>

// The stage path of a save slot: ".\Save\dynasty1.age" .. "dynasty9.age", then "dynastyA.age" ..
// "dynastyG.age"; null outside 0..15.
const char* SaveSlotFileName(int slot);

// Checks the slot's whole set before a load tears the running game down: every file a load reads
// must be there, and when the save left its sums, each file must be the one it wrote. False with
// the first file that failed (`missing` when it is not there at all). A save cut off while its
// files were moved over the slot is finished first.
bool CheckSaveSlot(int slot, std::string& failed, bool& missing);
// True when the slot holds a game that a load would take: what the load screen offers when the
// slot's label was lost.
bool SaveSlotHoldsGame(int slot);
// The stage name a slot's main file holds, for a slot shown without its label; empty when none.
std::string SavedStageName(int slot);
