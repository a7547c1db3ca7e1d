/*
 * Reads a sound buffer's play state or converted samples for tests, under the shared sound buffer
 * lock.
 */
#include "tests/support/seams/SoundBufferProbe.h"

#include "platform/SoundBufferImpl.h"

namespace platform {

uint32_t SoundBufferProbe::Status(DirectSoundBuffer& buffer) {
    std::lock_guard lock(SoundBufferLock());
    DirectSoundBuffer::Impl& impl = *buffer.impl_;
    // Refresh runs first, so a voice that has played to its end reads as stopped.
    impl.Refresh();
    return impl.playing ? (DSBSTATUS_PLAYING | (impl.looping ? DSBSTATUS_LOOPING : 0)) : 0;
}

std::vector<uint8_t> SoundBufferProbe::Converted(DirectSoundBuffer& buffer) {
    std::lock_guard lock(SoundBufferLock());
    DirectSoundBuffer::Impl& impl = *buffer.impl_;
    // A failed conversion yields an empty vector instead of the converted member.
    return impl.Convert() ? impl.converted : std::vector<uint8_t>{};
}

} // namespace platform
