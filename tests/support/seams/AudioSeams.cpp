/*
 * Test hooks that set the audio backend or drain its recorded calls, each under the device's own
 * lock.
 */
#include "tests/support/seams/AudioSeams.h"

#include "platform/AudioDeviceState.h"

namespace platform {

void SetAudioBackend(AudioBackend backend) {
    std::lock_guard lock(TheAudioDevice().lock);
    TheAudioDevice().backend = backend;
}

std::vector<std::string> TakeAudioCalls() {
    std::lock_guard lock(TheAudioDevice().lock);
    std::vector<std::string> out;
    // The swap hands back the record and leaves it empty.
    out.swap(TheAudioDevice().calls);
    return out;
}

} // namespace platform
