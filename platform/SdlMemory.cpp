/*
 * Wraps SDL's allocator so that each block it hands out has its pages made present; the first call
 * of UseSdlMemoryWithPagesPresent saves SDL's original functions and installs the wrappers, which
 * call them.
 */
#include "platform/SdlMemory.h"

#include "platform/FreshPages.h"

#include <SDL.h>

#include <mutex>

namespace platform {
namespace {

// SDL's own allocator underneath: blocks taken before the switch are freed by the same one.
SDL_malloc_func realMalloc = nullptr;
SDL_calloc_func realCalloc = nullptr;
SDL_realloc_func realRealloc = nullptr;
SDL_free_func realFree = nullptr;

void* SDLCALL Malloc(size_t bytes) {
    void* block = realMalloc(bytes);
    MakePagesPresent(block, bytes);
    return block;
}

void* SDLCALL Calloc(size_t count, size_t size) {
    void* block = realCalloc(count, size);
    // Pages are made present only when count times size cannot overflow; a zero size skips it.
    if (block && size != 0 && count <= SIZE_MAX / size) MakePagesPresent(block, count * size);
    return block;
}

void* SDLCALL Realloc(void* block, size_t bytes) {
    void* moved = realRealloc(block, bytes);
    MakePagesPresent(moved, bytes);
    return moved;
}

void SDLCALL Free(void* block) {
    realFree(block);
}

} // namespace

void UseSdlMemoryWithPagesPresent() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_GetOriginalMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
        // With any original missing, the wrappers stay uninstalled and never call a null function.
        if (!realMalloc || !realCalloc || !realRealloc || !realFree) return;
        SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free);
    });
}

} // namespace platform
