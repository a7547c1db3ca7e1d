#pragma once

#include "platform/AudioDevice.h"

#include <mutex>
#include <string>
#include <vector>

// The mixer device's state: the backend in use (changing it while sound objects exist is not
// supported), how many hold the mixer, and the calls the null backend noted, oldest first.
namespace platform {

struct AudioDeviceState {
    std::mutex lock;
    AudioBackend backend = AudioBackend::Mixer;
    int mixerUsers = 0;
    std::vector<std::string> calls;
};
AudioDeviceState& TheAudioDevice();

} // namespace platform
