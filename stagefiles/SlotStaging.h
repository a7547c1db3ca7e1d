#pragma once

#include <string>

// A save's set is written whole into the slot's staging folder ".\Save\~slotN" and its sums file
// (SaveSetSums.h) is written there last: from then on the staged set is the slot's game. The files
// are then renamed over the slot one by one, the sums file last of all. A save cut off during the
// renames is finished by the next save, load or load screen of that slot; a staged set without its
// sums never became the slot's game and is thrown away.

// Called before each rename of the slot's files with its number from 1: a test kills the game there.
using SaveRenameHook = void (*)(int renameNumber);
void SetSaveRenameHook(SaveRenameHook hook);

// ".\Save\dynasty1.sum" for slot 0; empty outside 0..15.
std::string SaveSumsFileName(int slot);
// The slot's staging folder, ".\Save\~slot0" for slot 0.
std::string SaveStagingFolder(int slot);

// Finishes the slot's save that was cut off after its sums were written, or throws away a staged
// set that never had them.
void FinishInterruptedSave(int slot);
void FinishInterruptedSaves();

// An empty staging folder for the slot; false when it cannot be made.
bool OpenSaveStaging(int slot);
// Writes the staged set's sums, then moves the set over the slot. False when a step failed: before
// the sums the staging folder is thrown away and the slot keeps its game; after them the staged set
// stays for the next save or load to finish.
bool CommitSaveStaging(int slot);
