#pragma once

#include "platform/AudioDevice.h"
#include "platform/DirectSound.h"
#include "platform/MixerLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A sound buffer's own state: its bytes, where it plays from and the mixer voice playing it.
namespace platform {

// Every buffer operation runs under this lock: the main thread and the movie timers share buffers.
std::mutex& SoundBufferLock();

struct DirectSoundBuffer::Impl {
    WAVEFORMATEX format;
    bool primary = false;
    std::vector<uint8_t> data;
    int32_t volume = 0;
    uint32_t position = 0;
    bool playing = false;
    bool looping = false;
    std::chrono::steady_clock::time_point startTime;
    uint32_t startPosition = 0;
    // Mixer voice: the buffer converted to the device format once, and the channel playing it.
    std::vector<uint8_t> converted;
    bool convertedStale = true;
    Mix_Chunk chunk{};
    int channel = -1;

    uint32_t BytesPerSecond() const {
        uint32_t rate = format.nSamplesPerSec * format.nBlockAlign;
        return rate ? rate : 1;
    }

    uint32_t Elapsed() const {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                        startTime)
                      .count();
        return static_cast<uint32_t>(
            std::min<int64_t>(ms * static_cast<int64_t>(BytesPerSecond()) / 1000, UINT32_MAX));
    }

    bool VoicePlaying() const {
        if (!playing) return false;
        if (GetAudioBackend() != AudioBackend::Mixer)
            return looping || Elapsed() < data.size() - startPosition;
        const MixerFunctions* mix = Mixer();
        return mix && channel >= 0 && mix->Mix_Playing(channel) && mix->Mix_GetChunk(channel) == &chunk;
    }

    // Notices a voice that played to its end.
    void Refresh() {
        if (playing && !VoicePlaying()) {
            playing = false;
            channel = -1;
            position = 0;
        }
    }

    uint32_t CurrentPosition() const {
        if (!playing || data.empty()) return position;
        uint64_t at = static_cast<uint64_t>(startPosition) + Elapsed();
        if (looping) return static_cast<uint32_t>(at % data.size());
        return static_cast<uint32_t>(std::min<uint64_t>(at, data.size()));
    }

    // The buffer in the device format, made once after each change.
    bool Convert();

    void ApplyVolume() {
        if (GetAudioBackend() != AudioBackend::Mixer || channel < 0 || !VoicePlaying()) return;
        if (const MixerFunctions* mix = Mixer())
            mix->Mix_Volume(channel, static_cast<int>(std::lround(VolumeToGain(volume) * MIX_MAX_VOLUME)));
    }

    HRESULT StartVoice() {
        startTime = std::chrono::steady_clock::now();
        startPosition = looping ? 0 : position;
        if (GetAudioBackend() != AudioBackend::Mixer) {
            RecordAudioCall("play " + std::to_string(data.size()) + (looping ? " loop" : " once") +
                            " volume " + std::to_string(volume));
            playing = true;
            return DS_OK;
        }
        if (!Convert()) return DSERR_BADFORMAT;
        const MixerFunctions* mix = Mixer();
        if (!mix) return DSERR_GENERIC; // the device did not open: no voice, as when none is free
        // Looping always covers the whole buffer; a single play starts at the current position.
        size_t offset = 0;
        if (!looping && !data.empty())
            offset =
                static_cast<size_t>(static_cast<uint64_t>(converted.size()) * startPosition / data.size()) &
                ~size_t(7);
        if (offset >= converted.size()) return DS_OK;
        chunk = Mix_Chunk{};
        chunk.allocated = 0;
        chunk.abuf = converted.data() + offset;
        chunk.alen = static_cast<Uint32>(converted.size() - offset);
        chunk.volume = MIX_MAX_VOLUME;
        channel = mix->Mix_PlayChannel(-1, &chunk, looping ? -1 : 0);
        if (channel < 0) return DSERR_GENERIC;
        playing = true;
        ApplyVolume();
        return DS_OK;
    }

    void StopVoice() {
        if (!playing) return;
        position = CurrentPosition();
        if (GetAudioBackend() == AudioBackend::Mixer) {
            const MixerFunctions* mix = Mixer();
            if (mix && channel >= 0 && mix->Mix_GetChunk(channel) == &chunk) mix->Mix_HaltChannel(channel);
        } else {
            RecordAudioCall("stop");
        }
        playing = false;
        channel = -1;
    }
};

} // namespace platform
