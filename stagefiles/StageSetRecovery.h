#pragma once

// Stage sets the editor was saving when a crash or a failure cut it off, put back before they are
// read (stagefiles/WholeStageSave.h).

// Before Open or Read data reads the stage of that path: its folder's cut-off sets are finished.
// False while the stage's own set still waits for its old files, or another set waiting in its
// folder (or a folder above it) would put back a file of the stage; every other stage reads.
bool StageSetReadable(const char* path);

// At the start: the sets of every folder a stage set may live in (the game folder and the folders
// in it, the editor's picker enters them) are finished, and those of earlier versions.
void FinishInterruptedStageSaves();
