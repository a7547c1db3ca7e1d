#pragma once

#include <atomic>

namespace platform {

// While set, timeSetEvent fails with 0, as when the system has no timer left to give.
std::atomic<bool>& TimerCreationFails();

} // namespace platform
