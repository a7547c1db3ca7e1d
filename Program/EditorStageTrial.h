#pragma once

// Whether the stage file set at `path` would load whole: every file a stage load reads is read by
// its own reader in a world of its own, before the stage in hand is touched. The
// files a stage may lack are passed over when they are not there. The first file that fails is
// noted in the error list.
bool EditorStageReadsWhole(const char* path);
// Whether the stage's main file alone would read, as Read data reads it over the map in hand; a
// file that fails is noted in the error list.
bool EditorStageMainFileReads(const char* path);
// Whether the stage file set at `path` holds a map of its own, the one the editor's Save writes.
bool EditorStageHasOwnMap(const char* path);
