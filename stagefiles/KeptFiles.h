#pragma once

#include <string>

// The steps a whole-set save shares: the old files it replaces kept under a second name, and its
// folders synced so that its renames last through a power cut.

// A second name for the old file, so the file itself is replaced in one step; a copy where the
// disk has no such names.
bool KeepFile(const std::string& file, const std::string& kept);
void SyncFolder(const std::string& folder);
// Every file of the folder deleted, then the folder; nothing when it is not there.
void RemoveFolderFiles(const std::string& folder);
