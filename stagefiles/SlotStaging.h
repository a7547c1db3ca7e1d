#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A save's set is written whole into the slot's staging folder ".\Save\~slotN" with its sums file
// (SaveSetSums.h) last. The slot files it replaces are kept in ".\Save\~oldN", then the staged
// files are renamed over the slot one by one, each checked against its sum just before, the sums
// file last of all, and the folder is synced: the slot's sums file turning into the new one is
// where the save is made. A save cut off, or told as failed, before that leaves the old game: the
// next start of the program, or the next save, load or load screen of that slot, puts the kept
// files back, however long a disk fault lasted. A file that cannot be moved in fails the save, and
// the kept files put the old game back at once where the disk lets them; an undo mark in the keep
// says so to every later start. Messages name the slot's own files.

// Called before each rename of the slot's files with its number from 1: a scripted run kills the
// game there.
using SaveRenameHook = void (*)(int renameNumber);
void SetSaveRenameHook(SaveRenameHook hook);

// ".\Save\dynasty1.sum" for slot 0; empty outside 0..15.
std::string SaveSumsFileName(int slot);
// ".\Save\dynasty1.lbl" for slot 0: the slot's label as it was saved with its game.
std::string SaveLabelFileName(int slot);
// The slot's staging folder, ".\Save\~slot0" for slot 0.
std::string SaveStagingFolder(int slot);

// What stops the slot's old game from being put back, noted in "Error.lst": the slot file that
// cannot be replaced (a folder that cannot be written), or the slot's main file where the keep's
// list cannot be read. Empty when the slot's files are in place.
struct StagedFault {
    std::string file;
    bool damaged = false;
};

// Puts the slot's old game back where a save was cut off or failed before its sums were moved
// in, and throws away what a save left staged or kept. The fault names the slot file that cannot
// be put back yet; the keep then waits for the next try.
StagedFault FinishInterruptedSave(int slot);
void FinishInterruptedSaves();

// The label the next commit of the slot carries in its set; empty bytes carry no label.
void SetNextSaveLabel(int slot, std::vector<uint8_t> label);
// The label that came in with the slot's game: empty bytes when it was saved without one; none
// when the slot has no label file (a save of an earlier version).
std::optional<std::vector<uint8_t>> SavedSlotLabel(int slot);

// An empty staging folder for the slot; false when it cannot be made.
bool OpenSaveStaging(int slot);
// Writes the staged set's label and sums, keeps the slot files they replace, then moves the set
// over the slot. True once every file moved. False, with the staging thrown away and the slot's old
// game put back, when a step failed or a staged file was damaged: `failed` names the slot's file,
// or its main file for a step of its folders, noted in "Error.lst".
bool CommitSaveStaging(int slot, std::string& failed);
