#pragma once

#include <atomic>

namespace platform {

// While set, as with KARDOL_LOOPBACK_ONLY=1, a destination outside 127.0.0.0/8 is refused.
std::atomic<bool>& LoopbackOnly();

} // namespace platform
