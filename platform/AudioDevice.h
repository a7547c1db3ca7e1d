#pragma once

#include <string>
#include <vector>

// The one mixer device that sound buffers and the music stream share.
namespace platform {

enum class AudioBackend {
    Mixer,  // SDL2_mixer on the SDL audio driver
    Null,   // accepts everything, plays nothing, records the calls
    Absent, // no sound device: every creation fails
};

// The mixer unless the device's state says otherwise.
AudioBackend GetAudioBackend();

// Reference-counted opening of the mixer. Returns false when there is no usable device.
bool AcquireMixer();
void ReleaseMixer();
// The device format, valid while the mixer is held.
void MixerFormat(int* rate, unsigned short* format, int* channels);

// Notes a call made through the null backend.
void RecordAudioCall(const std::string& line);

} // namespace platform
