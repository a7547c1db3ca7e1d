#pragma once

#include <atomic>

namespace platform::gaudio {

// While set, init fails as it does without a music device.
std::atomic<bool>& MusicInitFails();

} // namespace platform::gaudio
