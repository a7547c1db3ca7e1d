#include "tests/support/seams/SoundBufferProbe.h"

#include "platform/SoundBufferImpl.h"

namespace platform {

uint32_t SoundBufferProbe::Status(DirectSoundBuffer& buffer) {
    std::lock_guard lock(SoundBufferLock());
    DirectSoundBuffer::Impl& impl = *buffer.impl_;
    impl.Refresh();
    return impl.playing ? (DSBSTATUS_PLAYING | (impl.looping ? DSBSTATUS_LOOPING : 0)) : 0;
}

} // namespace platform
