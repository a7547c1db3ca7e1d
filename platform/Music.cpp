/*
 * Implements music streams over the mixer's one music channel, or, under any other audio backend,
 * records each call by name instead of playing. GAudio::init must acquire the mixer before
 * getSoundClass opens a file into a GSound. start, stop, setVolume and getStatus then act on the
 * mixer only while that stream is activeStream, and release frees it. The stream methods take
 * musicMutex, which guards activeStream.
 */
#include "platform/Music.h"

#include "platform/MusicFaults.h"

#include "platform/AudioDevice.h"
#include "platform/MediaFileName.h"
#include "platform/MixerLibrary.h"
#include "platform/Time.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform::gaudio {
namespace {

// Taken by each GSound method around activeStream and the mixer's music calls.
std::mutex musicMutex;
// The stream that owns the mixer's one music channel, if any.
GSound* activeStream = nullptr;

} // namespace

struct GSound::Impl {
    Mix_Music* music = nullptr;
    std::string name;
    bool loop = false;
    float volume = 1.0f;
    bool started = false; // null backend: playing until stopped
    // Where the game's clock follows the frames, a track played once ends when its length has
    // passed on that clock, not when the sound device has used it up: the battle picks its next
    // track with the game's generator, so the moment must be the same in every run.
    bool followsClock = false;
    // The manual clock's reading when start ran; getStatus measures elapsed time from it.
    uint32_t clockStart = 0;
    uint32_t lengthMs = 0; // 0: unknown, plays until stopped
};

GSound::~GSound() {
    delete impl_;
}

ErrCode GSound::start() {
    std::lock_guard lock(musicMutex);
    // Without the mixer nothing plays: start only records the call and marks the stream active,
    // and getStatus then reports started.
    if (GetAudioBackend() != AudioBackend::Mixer) {
        RecordAudioCall("music start " + impl_->name);
        impl_->started = true;
        activeStream = this;
        return ERR_OK;
    }
    const MixerFunctions* mix = Mixer();
    if (!mix) return ERR_FAILED;
    // Scales 0..1 to the mixer's range and rounds; e.g. 0.5 × 128 + 0.5 = 64.5, which truncates to
    // 64.
    mix->Mix_VolumeMusic(static_cast<int>(impl_->volume * MIX_MAX_VOLUME + 0.5f));
    // A loop count of -1 repeats forever and 1 plays once. The new stream takes over the channel,
    // so a previously active stream then reads as not playing.
    if (mix->Mix_PlayMusic(impl_->music, impl_->loop ? -1 : 1) != 0) return ERR_FAILED;
    activeStream = this;
    // PeekManualClock says whether the clock is manual and stores its reading in clockStart; the
    // track length is only needed in that case.
    impl_->followsClock = PeekManualClock(impl_->clockStart);
    if (impl_->followsClock) {
        const double seconds = mix->Mix_MusicDuration(impl_->music);
        // A duration outside (0, one day) counts as unknown, giving 0, so the track plays until
        // stopped; e.g. 93.25 s gives 93250 ms.
        impl_->lengthMs = seconds > 0.0 && seconds < 86400.0 ? static_cast<uint32_t>(seconds * 1000.0) : 0;
    }
    return ERR_OK;
}

ErrCode GSound::stop() {
    std::lock_guard lock(musicMutex);
    // Only the active stream halts the channel, so stopping an inactive stream cannot cut another
    // stream's music.
    if (activeStream == this) {
        if (GetAudioBackend() == AudioBackend::Mixer) {
            if (const MixerFunctions* mix = Mixer()) mix->Mix_HaltMusic();
        } else
            RecordAudioCall("music stop " + impl_->name);
        activeStream = nullptr;
    }
    impl_->started = false;
    return ERR_OK;
}

void GSound::release() {
    // stop takes musicMutex itself, so it must run before the lock below; std::mutex is not
    // recursive.
    stop();
    {
        std::lock_guard lock(musicMutex);
        if (impl_->music)
            if (const MixerFunctions* mix = Mixer()) mix->Mix_FreeMusic(impl_->music);
        if (GetAudioBackend() != AudioBackend::Mixer) RecordAudioCall("music release " + impl_->name);
    }
    // The stream deletes itself, and the destructor frees the Impl; the caller's pointer is dead
    // from here.
    delete this;
}

ErrCode GSound::setVolume(float volume) {
    std::lock_guard lock(musicMutex);
    // The negated test also maps NaN to 0, since every comparison with NaN is false.
    if (!(volume >= 0.0f)) volume = 0.0f;
    if (volume > 1.0f) volume = 1.0f;
    impl_->volume = volume;
    if (GetAudioBackend() != AudioBackend::Mixer) {
        char text[32];
        std::snprintf(text, sizeof text, "music volume %.3f", static_cast<double>(volume));
        RecordAudioCall(text);
    } else if (activeStream == this) {
        if (const MixerFunctions* mix = Mixer())
            mix->Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
    }
    return ERR_OK;
}

ErrCode GSound::getStatus(int32_t* playing) {
    if (!playing) return ERR_FAILED;
    std::lock_guard lock(musicMutex);
    if (activeStream != this)
        *playing = 0;
    else if (GetAudioBackend() != AudioBackend::Mixer)
        *playing = impl_->started ? 1 : 0;
    else if (impl_->followsClock) {
        // Starting from clockStart means a reading that is not written gives zero elapsed time.
        uint32_t now = impl_->clockStart;
        // Unsigned subtraction keeps the elapsed time right across a wrap of the clock: start
        // 4294967000 and now 704 give 1000 ms, still playing against a lengthMs of 93250.
        PeekManualClock(now);
        *playing = impl_->loop || impl_->lengthMs == 0 || now - impl_->clockStart < impl_->lengthMs ? 1 : 0;
    } else {
        const MixerFunctions* mix = Mixer();
        *playing = mix && mix->Mix_PlayingMusic() ? 1 : 0;
    }
    return ERR_OK;
}

GAudio::~GAudio() {
    // Only an initialised device holds a mixer to give back.
    if (open_) ReleaseMixer();
}

ErrCode GAudio::init(int32_t, int32_t, int32_t) {
    if (open_) return ERR_OK;
    // While the MusicInitFails flag is set, init fails just as it does without a device.
    if (MusicInitFails() || !AcquireMixer()) {
        std::snprintf(lastError_, sizeof lastError_, "no music device");
        return ERR_FAILED;
    }
    open_ = true;
    return ERR_OK;
}

ErrCode GAudio::installSoftwareMixer() {
    return open_ ? ERR_OK : ERR_FAILED;
}

ErrCode GAudio::setAudioStageStatus(int32_t, int32_t) {
    return open_ ? ERR_OK : ERR_FAILED;
}

ErrCode GAudio::getSoundClass(int32_t soundClass, const MusicOpenRecord* record, GSound** stream) {
    if (!stream) return ERR_FAILED;
    *stream = nullptr;
    if (!open_) {
        std::snprintf(lastError_, sizeof lastError_, "audio not initialised");
        return ERR_FAILED;
    }
    // Only the music sound class with a 0x201 record and a file name is accepted.
    if (soundClass != kMusicSoundClass || !record || !record->fileName || record->kind != kOpenRecordKind) {
        std::snprintf(lastError_, sizeof lastError_, "bad music open record");
        return ERR_FAILED;
    }
    std::string path = ResolveMediaFileName(record->fileName);
    auto* impl = new GSound::Impl;
    impl->name = record->fileName;
    // Any play mode other than kPlayLooping, kPlayOnce included, plays once.
    impl->loop = record->playMode == kPlayLooping;
    if (GetAudioBackend() == AudioBackend::Mixer) {
        const MixerFunctions* mix = Mixer();
        impl->music = mix ? mix->Mix_LoadMUS(path.c_str()) : nullptr;
        if (!impl->music) {
            std::snprintf(lastError_, sizeof lastError_, "cannot open music \"%s\": %s", record->fileName,
                          mix ? SDL_GetError() : "no mixer");
            delete impl;
            return ERR_FAILED;
        }
    } else {
        // The file is opened and closed only to check that it can be read, so a missing file fails
        // here as it does under the mixer.
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            std::snprintf(lastError_, sizeof lastError_, "cannot open music \"%s\"", record->fileName);
            delete impl;
            return ERR_FAILED;
        }
        std::fclose(f);
        RecordAudioCall(std::string("music open ") + record->fileName + (impl->loop ? " loop" : " once"));
    }
    // The GSound owns the Impl from here until release.
    auto* sound = new GSound;
    sound->impl_ = impl;
    *stream = sound;
    return ERR_OK;
}

const char* GAudio::getLastErrorString() const {
    return lastError_;
}

// A function-local static exists from its first use, whatever order the program's statics are
// initialised in.
std::atomic<bool>& MusicInitFails() {
    static std::atomic<bool> fails{false};
    return fails;
}

} // namespace platform::gaudio
