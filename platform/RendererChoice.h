#pragma once

#include <string>

// Which of SDL's renderers draws the game's pictures.
namespace platform {

// Whether `devices` (the system's device folder) holds a graphics device that OpenGL drivers
// could use: a DRI card or render node, or the proprietary NVIDIA device.
bool GraphicsDevicePresent(const std::string& devices = "/dev");

// Run before SDL's video starts. Without a graphics device SDL's OpenGL runs on the processor and
// takes half a second to start, and the window's picture would go through it as well: pictures then
// go through SDL's software renderer and the window's own framebuffer. Settings the user made in
// the environment stand.
void ChooseSdlRenderer();

// True when SDL will draw in software: windows then need no OpenGL.
bool SoftwareRendererChosen();

} // namespace platform
