#pragma once

#include "platform/DirectDraw.h"

#include <atomic>
#include <mutex>
#include <vector>

// What the display reports, which a test may replace: the mode list (empty: the default list)
// and whether DirectDrawCreateEx fails.
namespace platform {

struct DisplayReport {
    std::mutex lock;
    std::vector<DisplayMode> modes;
    std::atomic<bool> createFails{false};
};
DisplayReport& TheDisplayReport();

} // namespace platform
