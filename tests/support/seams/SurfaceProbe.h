#pragma once

#include "platform/Surface.h"

namespace platform {

// What the device may do to a surface behind the program's back.
struct SurfaceProbe {
    // Every lock, blit and GetDC call reports DDERR_SURFACELOST until Restore.
    static void Lose(Surface& surface);
    // The next `count` locks, blits and GetDC calls touching the surface report
    // DDERR_WASSTILLDRAWING, with or without the wait flag.
    static void KeepBusy(Surface& surface, int count);
    static bool IsLost(Surface& surface);
};

} // namespace platform
