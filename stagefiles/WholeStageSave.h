#pragma once

class TemplateTables;

// A stage set saved in place of the one under its name, whole or not at all. The set is written
// into ".\~stageset" first; a file of it that cannot be written leaves the folder as it was. The
// files it replaces are kept in ".\~stagekeep" under a list that names them (and the set's files
// the folder did not have), then the staged files are renamed over the set's; the list's deletion
// is where the save is made. Cut off or failed before that, the old set comes back: at once, or,
// where the disk refuses, at the next start or the next save, Open or Read data.
bool SaveStageWhole(TemplateTables& tables, const char* path);

// Puts back the set a save was replacing when it was cut off or failed, and throws away what it
// staged or kept. False while the old set cannot be put back yet: the keep then waits.
bool FinishInterruptedStageSave();
