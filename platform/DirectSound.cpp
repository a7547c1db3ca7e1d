/*
 * Implements DirectSound buffers and the device object over an SDL mixer. DirectSoundCreate
 * acquires the mixer and DirectSound::Release gives it back. CreateSoundBuffer checks the PCM
 * format, probing an SDL conversion under the Mixer backend, and fills the buffer with silence.
 * Lock hands out pointers into the buffer's bytes, Unlock marks the converted copy stale, and
 * Convert rebuilds that copy in the mixer's format. Under other backends creation, volume and
 * release are also recorded through RecordAudioCall.
 */
#include "platform/DirectSound.h"

#include "platform/SoundBufferImpl.h"

#include "platform/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {

namespace {

// 256 << 20 bytes, 256 MiB: the largest buffer CreateSoundBuffer accepts.
constexpr uint32_t kMaxBufferBytes = 256u << 20;

// SDL has no 24-bit samples: they are widened to 32 bits before the conversion.
SDL_AudioFormat SourceFormat(uint16_t bits) {
    // An unsupported width gives 0, which CreateSoundBuffer treats as a bad format.
    switch (bits) {
    case 8:
        return AUDIO_U8;
    case 16:
        return AUDIO_S16LSB;
    case 24:
    case 32:
        return AUDIO_S32LSB;
    default:
        return 0;
    }
}

} // namespace

// One process-wide lock shared by every buffer; the buffer methods below hold it while touching an
// Impl.
std::mutex& SoundBufferLock() {
    static std::mutex lock;
    return lock;
}

bool DirectSoundBuffer::Impl::Convert() {
    if (!convertedStale) return true;
    int rate = 0, channels = 0;
    Uint16 deviceFormat = 0;
    MixerFormat(&rate, &deviceFormat, &channels);
    // Only whole sample frames are converted: with 24-bit stereo (nBlockAlign 6), 1000 bytes
    // convert as 996 and the last 4 are dropped.
    size_t whole = data.size() - data.size() % format.nBlockAlign;
    const uint8_t* source = data.data();
    std::vector<uint8_t> wide;
    if (format.wBitsPerSample == 24) {
        // Each sample moves to the top three bytes of a 32-bit one.
        wide.resize(whole / 3 * 4);
        // 996 bytes of 24-bit samples become 1328 bytes; the zero low byte scales each value up to
        // the 32-bit range.
        for (size_t i = 0, o = 0; i + 3 <= whole; i += 3, o += 4) {
            wide[o] = 0;
            std::memcpy(&wide[o + 1], &data[i], 3);
        }
        source = wide.data();
        whole = wide.size();
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, SourceFormat(format.wBitsPerSample), static_cast<Uint8>(format.nChannels),
                          static_cast<int>(format.nSamplesPerSec), deviceFormat, static_cast<Uint8>(channels),
                          rate) < 0)
        return false;
    // SDL converts in place and needs len times len_mult bytes of room.
    std::vector<uint8_t> work(whole * static_cast<size_t>(cvt.len_mult) + 16);
    if (whole) std::memcpy(work.data(), source, whole);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(whole);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
    // With no conversion needed the copied bytes are used as they are; converted is replaced only
    // on success, so a failure keeps the old copy and the stale flag.
    work.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : whole);
    converted.swap(work);
    convertedStale = false;
    return true;
}

double VolumeToGain(int32_t volume) {
    // At or below -10000 is silence, at or above 0 full gain; between, -2000 gives 10^-1 = 0.1 and
    // -600 about 0.5.
    if (volume <= DSBVOLUME_MIN) return 0.0;
    if (volume >= 0) return 1.0;
    return std::pow(10.0, volume / 2000.0);
}

DirectSoundBuffer::~DirectSoundBuffer() {
    delete impl_;
}

HRESULT DirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                                uint32_t* bytes2, uint32_t flags) {
    std::lock_guard lock(SoundBufferLock());
    Impl& b = *impl_;
    // The primary buffer holds no bytes and cannot be locked.
    if (!part1 || !bytes1 || b.primary) return DSERR_INVALIDPARAM;
    uint32_t size = static_cast<uint32_t>(b.data.size());
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    // With both flags the region starts at CurrentPosition() but still spans the whole buffer,
    // wrapping to its start.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = b.CurrentPosition();
    if (offset >= size || bytes > size || bytes == 0) return DSERR_INVALIDPARAM;
    // A region past the end wraps: in a 1000-byte buffer, offset 900 and 300 bytes give 100 bytes
    // at 900 and 200 from the start.
    uint32_t first = std::min(bytes, size - offset);
    *part1 = b.data.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = bytes > first ? b.data.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return DS_OK;
}

HRESULT DirectSoundBuffer::Unlock(void*, uint32_t, void*, uint32_t) {
    std::lock_guard lock(SoundBufferLock());
    // Lock hands out raw pointers, so only Unlock tells the buffer its bytes changed; the next
    // conversion redoes them.
    impl_->convertedStale = true;
    return DS_OK;
}

HRESULT DirectSoundBuffer::Play(uint32_t, uint32_t, uint32_t flags) {
    std::lock_guard lock(SoundBufferLock());
    Impl& b = *impl_;
    if (b.primary) return DS_OK;
    b.Refresh();
    bool loop = (flags & DSBPLAY_LOOPING) != 0;
    // A change of looping on a playing buffer stops and restarts its voice.
    if (b.playing && b.looping == loop) return DS_OK; // already playing: it keeps playing
    b.StopVoice();
    b.looping = loop;
    return b.StartVoice();
}

HRESULT DirectSoundBuffer::Stop() {
    std::lock_guard lock(SoundBufferLock());
    impl_->Refresh();
    impl_->StopVoice();
    return DS_OK;
}

HRESULT DirectSoundBuffer::SetCurrentPosition(uint32_t position) {
    std::lock_guard lock(SoundBufferLock());
    Impl& b = *impl_;
    if (position > b.data.size()) return DSERR_INVALIDPARAM;
    b.Refresh();
    bool wasPlaying = b.playing;
    b.StopVoice();
    b.position = position;
    // A playing buffer restarts from the new position; a stopped one keeps it for the next Play.
    return wasPlaying ? b.StartVoice() : DS_OK;
}

HRESULT DirectSoundBuffer::SetVolume(int32_t volume) {
    std::lock_guard lock(SoundBufferLock());
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    impl_->volume = volume;
    if (GetAudioBackend() != AudioBackend::Mixer) RecordAudioCall("volume " + std::to_string(volume));
    impl_->ApplyVolume();
    return DS_OK;
}

HRESULT DirectSoundBuffer::Restore() {
    return DS_OK;
}

uint32_t DirectSoundBuffer::Release() {
    {
        std::lock_guard lock(SoundBufferLock());
        impl_->Refresh();
        impl_->StopVoice();
        if (GetAudioBackend() != AudioBackend::Mixer) RecordAudioCall("release");
    }
    delete this;
    return 0;
}

HRESULT DirectSound::SetCooperativeLevel(void*, uint32_t level) {
    // Levels 1 to 4 are accepted and change nothing.
    return level == DSSCL_NORMAL || level == DSSCL_PRIORITY || level == 3 || level == 4 ? DS_OK
                                                                                        : DSERR_INVALIDPARAM;
}

HRESULT DirectSound::GetCaps(DSCAPS* caps) {
    if (!caps || caps->dwSize != 96) return DSERR_INVALIDPARAM;
    caps->dwMinSecondarySampleRate = 4000;
    caps->dwMaxSecondarySampleRate = 192000;
    caps->dwMaxHwMixingAllBuffers = 0;
    return DS_OK;
}

HRESULT DirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, DirectSoundBuffer** out, void*) {
    if (!desc || !out || desc->dwSize < 20) return DSERR_INVALIDPARAM;
    *out = nullptr;
    auto impl = new DirectSoundBuffer::Impl;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        impl->primary = true;
    } else {
        const WAVEFORMATEX* f = desc->lpwfxFormat;
        // nBlockAlign must equal channels times bytes per sample: 2 channels of 16 bits need 4.
        bool bad = !f || f->wFormatTag != WAVE_FORMAT_PCM || f->nChannels == 0 || f->nSamplesPerSec == 0 ||
                   f->nBlockAlign == 0 || desc->dwBufferBytes == 0 || desc->dwBufferBytes > kMaxBufferBytes ||
                   f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8;
        if (!bad && GetAudioBackend() == AudioBackend::Mixer) {
            int rate = 0, channels = 0;
            Uint16 deviceFormat = 0;
            MixerFormat(&rate, &deviceFormat, &channels);
            SDL_AudioCVT probe;
            // Under the Mixer backend the format must also convert to the mixer's, which rules out
            // widths other than 8, 16, 24 and 32.
            bad = SourceFormat(f->wBitsPerSample) == 0 ||
                  SDL_BuildAudioCVT(&probe, SourceFormat(f->wBitsPerSample), static_cast<Uint8>(f->nChannels),
                                    static_cast<int>(f->nSamplesPerSec), deviceFormat,
                                    static_cast<Uint8>(channels), rate) < 0;
        }
        if (bad) {
            delete impl;
            // A missing format is a bad parameter; a present but rejected one, a zero or oversized
            // dwBufferBytes included, is a bad format.
            return f ? DSERR_BADFORMAT : DSERR_INVALIDPARAM;
        }
        impl->format = *f;
        // Silence: 0x80 is the midpoint of unsigned 8-bit samples, 0 that of the signed wider
        // ones.
        impl->data.assign(desc->dwBufferBytes, f->wBitsPerSample == 8 ? 0x80 : 0);
    }
    if (GetAudioBackend() != AudioBackend::Mixer)
        RecordAudioCall("create " + std::to_string(impl->data.size()) + (impl->primary ? " primary" : ""));
    auto* buffer = new DirectSoundBuffer;
    buffer->impl_ = impl;
    *out = buffer;
    return DS_OK;
}

uint32_t DirectSound::Release() {
    ReleaseMixer();
    delete this;
    return 0;
}

HRESULT DirectSoundCreate(const void*, DirectSound** out, void*) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!AcquireMixer()) return DSERR_NODRIVER;
    *out = new DirectSound;
    return DS_OK;
}

} // namespace platform
