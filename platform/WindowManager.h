#pragma once

// Whether the desktop has a window manager to make a window full screen. Without one (a bare X
// server), asking for full screen changes nothing but makes SDL wait a tenth of a second for the
// manager's answer at every switch, the first picture's included: a full-screen window is then
// made borderless over the whole desktop instead, which is all full screen would give there.
namespace platform {

// Asked of the X server once, after SDL's video has started; true on any other video driver.
bool DesktopHasWindowManager();

} // namespace platform
