#pragma once

#include "platform/AudioDevice.h"
#include "platform/MixerLibrary.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The mixer device's state: the backend in use (changing it while sound objects exist is not
// supported), how many hold the mixer, and the calls the null backend noted, oldest first.
namespace platform {

// What the background opening of the device hands back once it has ended.
struct MixerOpening {
    const MixerFunctions* mix = nullptr; // null: the device did not open
    std::string error;
};

struct AudioDeviceState {
    std::mutex lock;
    AudioBackend backend = AudioBackend::Mixer;
    int mixerUsers = 0;
    std::vector<std::string> calls;
    // Opens the mixer's library and device while start-up goes on; joined before the first use.
    std::thread opener;
    MixerOpening opening;

    ~AudioDeviceState() {
        if (opener.joinable()) opener.join();
    }
};
AudioDeviceState& TheAudioDevice();

} // namespace platform
