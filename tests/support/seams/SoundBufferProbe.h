#pragma once

#include "platform/DirectSound.h"

#include <cstdint>
#include <vector>

namespace platform {

constexpr uint32_t DSBSTATUS_PLAYING = 0x00000001;
constexpr uint32_t DSBSTATUS_LOOPING = 0x00000004;

struct SoundBufferProbe {
    // DSBSTATUS_PLAYING while the buffer's voice plays (a voice that played to its end is noticed
    // here), with DSBSTATUS_LOOPING when it loops.
    static uint32_t Status(DirectSoundBuffer& buffer);
    // The buffer's samples in the mixer's device format, as its voice plays them; empty when they
    // cannot be converted.
    static std::vector<uint8_t> Converted(DirectSoundBuffer& buffer);
};

} // namespace platform
