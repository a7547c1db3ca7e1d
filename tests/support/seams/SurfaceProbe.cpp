/*
 * Forces loss and busy faults on a surface, or reads the loss, under the surface's own mutex.
 */
#include "tests/support/seams/SurfaceProbe.h"

#include <algorithm>
#include <mutex>

namespace platform {

void SurfaceProbe::Lose(Surface& surface) {
    {
        std::lock_guard<std::mutex> g(surface.mutex_);
        surface.lost_ = true;
    }
    // Waiters on released_ are woken after the mutex is let go, and they see the loss.
    surface.released_.notify_all();
}

void SurfaceProbe::KeepBusy(Surface& surface, int count) {
    std::lock_guard<std::mutex> g(surface.mutex_);
    // A negative count is stored as zero.
    surface.simulatedBusy_ = std::max(count, 0);
}

bool SurfaceProbe::IsLost(Surface& surface) {
    std::lock_guard<std::mutex> g(surface.mutex_);
    return surface.lost_;
}

} // namespace platform
