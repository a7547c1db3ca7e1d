/*
 * Reads a whole file through the platform layer: it seeks to the end for the size, rewinds, gets
 * that many bytes from the caller's callback, then reads them in one call.
 */
#include "engine/ResourceStoreFiles.h"

#include "platform/Files.h"

bool ReadGameFileInto(const char* name, uint8_t* (*storage)(void* target, size_t size), void* target) {
    if (!name || !*name) return false;
    const platform::HFILE f = platform::_lopen(name, platform::OF_READ);
    if (f == platform::HFILE_ERROR) return false;
    const int32_t size = platform::_llseek(f, 0, platform::FILE_END);
    bool ok = size >= 0 && static_cast<size_t>(size) <= kMaxGameFileSize &&
              platform::_llseek(f, 0, platform::FILE_BEGIN) == 0;
    if (ok) {
        uint8_t* bytes = storage(target, static_cast<size_t>(size));
        // An empty file needs no read, and its storage was still sized to zero.
        ok = size == 0 ||
             platform::_lread(f, bytes, static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
    }
    platform::_lclose(f);
    return ok;
}
