/*
 * Keeps an old file under a second name before a save replaces it, syncs a folder so that renames
 * in it persist, and empties and removes a folder.
 */
#include "stagefiles/KeptFiles.h"

#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

bool KeepFile(const std::string& file, const std::string& kept) {
    const auto from = platform::ResolvePath(file.c_str());
    const auto to = platform::ResolvePath(kept.c_str());
    // A hard link gives the second name without copying; it fails where that name already exists
    // or the disk has no links, and then the bytes are copied instead.
    if (from && to && ::link(from->c_str(), to->c_str()) == 0) return true;
    const auto bytes = platform::ReadFileBytes(file.c_str());
    return bytes && platform::WriteFileAtomic(kept.c_str(), bytes->data(), bytes->size());
}

void SyncFolder(const std::string& folder) {
    if (const auto path = platform::ResolvePath(folder.c_str())) {
        // Syncing the opened folder puts its entries, and so the renames into it, on the disk; a
        // folder that will not open is left unsynced.
        const int fd = ::open(path->c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        ::fsync(fd);
        ::close(fd);
    }
}

void RemoveFolderFiles(const std::string& folder) {
    if (!platform::DirectoryExists(folder.c_str())) return;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(folder.c_str()))
        if (!e.isDirectory) platform::DeleteFile((folder + "\\" + e.name).c_str());
    platform::RemoveDirectory(folder.c_str());
}
