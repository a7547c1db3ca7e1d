#pragma once

#include <string>

// An update of the game folder (the set Update and Patchrunner replace the game's files with) that
// could not put its old files back: until it does, the folder holds some files of each version.

struct WaitingUpdate {
    std::string file;     // the first game file still to be put back, else the journal; empty: none waits
    bool damaged = false; // the journal cannot be read: nothing says which files are whose
    // What stands at the file's kept copy, or at a file the update added, is not shown to be what
    // it kept or wrote: the put-back can never happen, whatever the disk allows. The journal is
    // named, to be removed.
    std::string journal;
    // What stands at the journal's name is no file (a folder, a pipe, a link): no update writes over
    // it, so only removing it helps.
    bool notAFile = false;
};
WaitingUpdate GameUpdateWaiting();

// What the player is told: which update waits and what to do.
std::string WaitingUpdateMessage(const WaitingUpdate& waiting);
