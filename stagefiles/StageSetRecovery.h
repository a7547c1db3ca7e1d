#pragma once

#include "stagefiles/WholeStageSave.h"

#include <filesystem>
#include <string>

// Stage sets the editor was saving when a crash or a failure cut it off, put back before they are
// read (stagefiles/WholeStageSave.h).

// Before Open or Read data reads the stage of that path, its folder's cut-off sets are finished;
// then what still holds the set back from being read: the leftover by its path in the game folder
// (an earlier version's list, the journal of its own set while that waits for its old files, or of
// a set of its folder or a folder above that would put back a file of the stage), damaged when it
// cannot be read at all. Empty when nothing does: every other stage reads.
struct StageSetHold {
    std::string leftover;
    bool damaged = false;
    bool stuck = false; // a file of its set can never be put back: only removing the leftover helps
    std::string file;   // that file, by its path in the game folder
};
StageSetHold StageSetHeldBy(const char* path);
// What the stage maker is told of it, a line naming the leftover and what can be done; and the
// same leftover noted in "Error.lst".
std::string StageSetHoldAdvice(const StageSetHold& hold);
void NoteStageSetHold(const StageSetHold& hold, int line);

// The journal of a set waiting in the stage's folder or a folder above it whose put-back would
// bring back a file of the stage set, or of any damaged journal there (damaged is then set); empty
// when none does. Neither read nor replace such a stage.
std::filesystem::path WaitingSetAbove(const StageSetPlace& place, bool* damaged = nullptr);

// At the start: the sets of every folder a stage set may live in (the game folder and the folders
// in it, the editor's picker enters them) are finished, and those of earlier versions.
void FinishInterruptedStageSaves();
