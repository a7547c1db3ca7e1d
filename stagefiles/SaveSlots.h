#pragma once

#include <cstdint>
#include <span>
#include <string>

// The stage path of a save slot: ".\Save\dynasty1.age" .. "dynasty9.age", then "dynastyA.age" ..
// "dynastyG.age"; null outside 0..15.
const char* SaveSlotFileName(int slot);

// The file the last failed save could not write, for its report; empty after a save that worked.
std::string SaveFailureFile();

// Why a slot cannot be loaded: the file that failed, empty when the slot's set is whole.
struct SlotFault {
    std::string file;
    // The file is not there at all.
    bool missing = false;
    // A save of the slot waits to be finished and this slot file cannot be replaced.
    bool unwritable = false;
    // Already in "Error.lst": found while a cut-off save was being finished.
    bool noted = false;
};

// Checks the slot's whole set before a load tears the running game down: every file a load reads
// must be there and read to its end by its own reader, and when the save left its sums, each file
// must be the one it wrote. A save cut off while its files were moved over the slot is finished
// first.
SlotFault CheckSaveSlot(int slot);
// Notes a slot's fault in the error list and in "Error.lst" (a slot file that cannot be replaced
// was noted when it was tried).
void NoteSlotFault(const SlotFault& fault, int line);
// What the slot's sums say of a label's bytes: listed with these bytes, listed with others, not
// listed (a save of an earlier version, or none with a label), or the sums cannot be read.
enum class SavedLabelCheck { Unlisted, Matches, Differs, Unreadable };
SavedLabelCheck CheckSavedLabel(int slot, std::span<const uint8_t> bytes);
// True when the slot holds a game that a load would take: what the load screen offers when the
// slot's label was lost.
bool SaveSlotHoldsGame(int slot);
// True when any file of the slot's set is there: a slot the player wrote, whole or not.
bool SaveSlotWritten(int slot);
// The stage name a slot's main file holds, for a slot shown without its label; empty when none.
std::string SavedStageName(int slot);
