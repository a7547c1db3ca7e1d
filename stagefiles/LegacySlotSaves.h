#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Saves that earlier versions of the game left part-way in a slot. Those versions wrote the new set
// into ".\Save\~slotN" with its sums file last, kept the slot files it replaced in ".\Save\~oldN"
// with a list "~absent" of the set's files the slot lacked (written last, it marks the keep whole),
// moved the set over the slot with the sums file last, and marked "~undo" in the keep while they
// put the old game back. Nothing writes those names any more: what they left is put back or
// cleared here, and the slot is then the old game or the new one, never a mixture.

// What stops the slot's old game from being put back: the slot file that cannot be replaced yet,
// or (damaged) the keep's list where it cannot be read, noted in "Error.lst" as each is. Empty when nothing
// of an earlier version's save is left.
struct StagedFault {
    std::string file;
    bool damaged = false;
    // Only the leftover that names the slot's files is damaged, not what it names: where the
    // slot's own sums vouch for every file a load reads, the game is whole.
    bool onlyTheLeftover = false;
};

// A save of the slot made only by the rename that took its sums into the slot: before it the kept
// files go back, the files the set added go, and the sums last; after it the staging and the keep
// go. A slot file that cannot be put back is noted in "Error.lst", and the keep waits for the next
// try.
StagedFault FinishLegacySave(int slot);

// The keep's list "~absent" as those versions wrote it: one name a line; only names of the slot's
// own files are taken, the rest of the list is passed over.
std::vector<std::string> ParseLegacyAbsentList(int slot, std::span<const uint8_t> list);
