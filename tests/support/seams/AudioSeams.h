#pragma once

#include "platform/AudioDevice.h"

#include <string>
#include <vector>

namespace platform {

// The default is the mixer. Changing it while sound objects exist is not supported.
void SetAudioBackend(AudioBackend backend);
// Calls made through the null backend, oldest first; taking them clears the record.
std::vector<std::string> TakeAudioCalls();

} // namespace platform
