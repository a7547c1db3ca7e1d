#pragma once

#include <string>
#include <vector>

// The one mixer device that sound buffers and the music stream share.
namespace platform {

struct MixerFunctions;

enum class AudioBackend {
    Mixer,  // SDL2_mixer on the SDL audio driver
    Null,   // accepts everything, plays nothing, records the calls
    Absent, // no sound device: every creation fails
};

// The mixer unless the device's state says otherwise.
AudioBackend GetAudioBackend();

// Reference-counted opening of the mixer. Returns false when there is no usable device. The first
// holder finds the sound system and leaves the mixer itself opening in the background.
bool AcquireMixer();
void ReleaseMixer();
// The mixer's functions once its device is open, waiting for the opening if it is still under way;
// null when it did not open, and the sound then stays silent. Only while the mixer is held.
const MixerFunctions* Mixer();
// The device format, valid while the mixer is held.
void MixerFormat(int* rate, unsigned short* format, int* channels);

// Notes a call made through the null backend.
void RecordAudioCall(const std::string& line);

} // namespace platform
