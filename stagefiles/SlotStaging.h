#pragma once

#include "stagefiles/LegacySlotSaves.h"
#include "stagefiles/SaveSetSums.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ReplaceSet;
}

// A save replaces its slot's files as one set (platform/ReplaceSet.h), named by the slot's base
// name ("dynasty1" for slot 0) in ".\Save": the game's files are written into the set's scratch
// folder under their slot names, with the label, and the sums file (SaveSetSums.h) made from the
// files as they were written, taken in last. A save cut off, or told as failed, leaves the old
// game: put back at once, or by the next start, or the next save, load or load screen of that
// slot. The sums file stays in the slot and vouches for every file a load reads. Messages name the
// slot's own files, or what stands in the way of the set.

// ".\Save\dynasty1.sum" for slot 0; empty outside 0..15.
std::string SaveSumsFileName(int slot);
// ".\Save\dynasty1.lbl" for slot 0: the slot's label as it was saved with its game.
std::string SaveLabelFileName(int slot);

// Finishes what a save of the slot left part-way: one of an earlier version first, then the slot
// sets of the save folder. The fault names what keeps the slot's old game from coming back yet
// (noted in "Error.lst"); the slot is then neither read nor saved, the other slots are.
StagedFault FinishInterruptedSave(int slot);
// Whether the keep of the slot's set still stands, with no journal left to finish the save it
// belongs to: some of the slot's old files were still kept aside, so the slot may hold some of each
// game. (After FinishInterruptedSave only a save whose journal was lost leaves it.)
bool SaveKeepStands(int slot);
// The same for every slot, at the game's start.
void FinishInterruptedSaves();

// What the player can do about a leftover a save or load of a slot was refused by: remove it, where
// it is a damaged list of an earlier version, something no save wrote, a damaged journal, or the
// journal of a put-back that can never end; empty for any other file.
std::string SlotLeftoverAdvice(const std::string& file);

// The label the next commit of the slot carries in its set; empty bytes carry no label.
void SetNextSaveLabel(int slot, std::vector<uint8_t> label);
// The label that came in with the slot's game: empty bytes when it was saved without one; none
// when the slot has no label file (a save of an earlier version).
std::optional<std::vector<uint8_t>> SavedSlotLabel(int slot);

// One save of a slot: its set opened with an empty scratch folder for the game's files. Gone
// without a commit, it leaves the slot as it was.
class SlotSaveSet {
public:
    explicit SlotSaveSet(int slot);
    ~SlotSaveSet();
    SlotSaveSet(const SlotSaveSet&) = delete;
    SlotSaveSet& operator=(const SlotSaveSet&) = delete;

    // The name the save writes the slot's main file at, its companions beside it; empty when the
    // set could not be opened (Failed names why).
    const std::string& StagedMainFile() const { return staged_; }
    // Writes the label and the sums of the files written beside the main file (the sums file last)
    // and takes them into the set.
    bool TakeFiles();
    // Checks each file taken against its sum and puts the set in place. True exactly when the new
    // game is the slot's.
    bool Commit();
    // What stopped the save: the slot's own file, or a name of the set's that stood in the way.
    const std::string& Failed() const { return failed_; }

private:
    bool Fail(const std::string& file);
    // The files written into the scratch folder but the sums.
    std::vector<std::string> Written() const;

    int slot_;
    std::unique_ptr<platform::ReplaceSet> set_;
    std::string scratch_, staged_, failed_;
    std::vector<SaveSum> sums_;
};
