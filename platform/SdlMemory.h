#pragma once

// SDL's own large blocks (the window's picture, textures, sound buffers) with their pages made
// present as they are taken, as the game's own surfaces are (platform/FreshPages.h). Called before
// each start of an SDL subsystem; only the first call does anything.
namespace platform {

void UseSdlMemoryWithPagesPresent();

} // namespace platform
