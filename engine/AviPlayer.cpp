/*
 * Plays an AVI file's video into a system-memory DirectDraw surface on a multimedia timer,
 * optionally with its whole audio track in one static DirectSound buffer. It also blends a colour
 * player through a mask player onto a 16-bit target. The constructor opens the stream, derives the
 * frame period, builds an output format matching the surface and finds a decompressor; any failure
 * is logged to the global error list and leaves the player unusable, so Play does nothing. Each
 * tick decodes one frame under criticalSection until the length is reached, then loops or stops.
 */
#include "engine/AviPlayer.h"

#include "engine/ErrorList.h"
#include "platform/Files.h"
#include "platform/MmTimer.h"

#include <algorithm>
#include <cstring>

using namespace platform;

AviPlayer::AviPlayer(const char* file, DirectDraw* directDraw, int loopFlag) : loop(loopFlag) {
    // Paired with AVIFileExit in the destructor, which runs even when construction failed.
    AVIFileInit();
    if (AVIStreamOpenFromFile(&video, file, streamtypeVIDEO, 0, OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK) {
        video = nullptr;
        Fail("AVI-File not found", 31);
        return;
    }
    int32_t size = 0;
    AVIStreamInfo(video, &info, sizeof info);
    // The format's size is asked for first; one smaller than a bitmap info header is refused
    // before its fields are read.
    if (AVIStreamReadFormat(video, 0, nullptr, &size) != AVIERR_OK ||
        size < static_cast<int32_t>(kBitmapInfoHeaderBytes)) {
        Fail("AVI Init failed", 45);
        return;
    }
    inputFormat.assign(static_cast<size_t>(size), 0);
    AVIStreamReadFormat(video, 0, inputFormat.data(), &size);
    int32_t width = static_cast<int32_t>(ReadLe32(inputFormat.data(), kBmiWidth));
    int32_t height = static_cast<int32_t>(ReadLe32(inputFormat.data(), kBmiHeight));
    int32_t streamLength = AVIStreamLength(video);
    length = streamLength > 0 ? static_cast<uint32_t>(streamLength) : 0;
    // A zero rate or scale would divide by zero below; sizes above 4096 are refused.
    if (info.dwRate == 0 || info.dwScale == 0 || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        Fail("AVI Init failed", 45);
        return;
    }
    // Milliseconds per frame, rounded: dwScale 1 and dwRate 15 give 67; dwScale 1001 and dwRate
    // 30000 give 33.
    framePeriod = static_cast<uint32_t>((uint64_t(info.dwScale) * 1000 + info.dwRate / 2) / info.dwRate);

    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = static_cast<uint32_t>(width);
    desc.dwHeight = static_cast<uint32_t>(height);
    if (!directDraw || directDraw->CreateSurface(&desc, &surface, nullptr) != DD_OK) {
        surface = nullptr;
        Fail("AVI-Init CreateSurface", 100);
        return;
    }
    DDPIXELFORMAT pf;
    surface->GetPixelFormat(&pf);
    // The output header is at least a V4 header, so the three mask fields fit past the input
    // header; the size field then names the whole buffer.
    outputFormat.assign(std::max(inputFormat.size(), kBitmapV4HeaderBytes), 0);
    std::memcpy(outputFormat.data(), inputFormat.data(), inputFormat.size());
    WriteLe32(outputFormat.data(), kBmiSize, static_cast<uint32_t>(outputFormat.size()));
    // Any surface not of 24 bits gets 16-bit bitfields output carrying the surface's own channel
    // masks.
    uint16_t bits = pf.dwRGBBitCount == 24 ? 24 : 16;
    WriteLe16(outputFormat.data(), kBmiBitCount, bits);
    WriteLe32(outputFormat.data(), kBmiCompression, bits == 24 ? BI_RGB : BI_BITFIELDS);
    WriteLe32(outputFormat.data(), kBmiClrUsed, 0);
    WriteLe32(outputFormat.data(), kBmiRedMask, pf.dwRBitMask);
    WriteLe32(outputFormat.data(), kBmiGreenMask, pf.dwGBitMask);
    WriteLe32(outputFormat.data(), kBmiBlueMask, pf.dwBBitMask);
    // Rows are padded to 4 bytes: 101 pixels at 16 bits take 204.
    uint32_t stride = (static_cast<uint32_t>(width) * bits / 8 + 3) & ~3u;
    WriteLe32(outputFormat.data(), kBmiSizeImage, stride * static_cast<uint32_t>(height));
    decompressor =
        ICLocate(ICTYPE_VIDEO, info.fccHandler, inputFormat.data(), outputFormat.data(), ICMODE_DECOMPRESS);
    if (!decompressor) {
        Fail("AVI-DecompressOpen Error", 158);
        return;
    }
    ICSendMessage(decompressor, ICM_DECOMPRESS_BEGIN, 0, 0);
    uint32_t inSize = info.dwSuggestedBufferSize;
    if (inSize == 0) inSize = stride * static_cast<uint32_t>(height);
    inputBuffer.assign(std::min(inSize, 16u << 20), 0); // the file's word is not trusted further
    outputBuffer.assign(stride * static_cast<uint32_t>(height), 0);
    usable = true;
}

AviPlayer::~AviPlayer() {
    // The timer is killed first, so no tick decodes while the objects below are released.
    KillTimer();
    if (decompressor) {
        ICSendMessage(decompressor, ICM_DECOMPRESS_END, 0, 0);
        ICClose(decompressor);
    }
    if (surface) surface->Release();
    if (video) AVIStreamRelease(video);
    AVIFileExit();
}

void AviPlayer::Fail(const char* message, int32_t line) {
    Zu_ErrorList::Global().Add(message, line, 0, 0);
    usable = false;
}

void AviPlayer::StartTimer(uint32_t period) {
    // A zero period becomes 1 ms; a timer that fails to start leaves the id at -1.
    MMRESULT id = timeSetEvent(period ? period : 1, 0, &AviPlayer::TimerProc,
                               reinterpret_cast<uintptr_t>(this), TIME_PERIODIC);
    timerId = id ? static_cast<int32_t>(id) : -1;
}

void AviPlayer::KillTimer() {
    int32_t id = timerId.exchange(-1);
    // The kill waits for a tick at work, which replaces sleeping a frame period.
    if (id != -1) timeKillEvent(static_cast<MMRESULT>(id));
}

void AviPlayer::TimerProc(uint32_t id, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    auto* player = reinterpret_cast<AviPlayer*>(user);
    if (player->timerId != static_cast<int32_t>(id)) return;
    player->Tick();
}

void AviPlayer::Play(uint32_t speed) {
    if (!usable) return;
    // The old timer goes before the reset, so no tick sees half-reset state. speed multiplies the
    // period, with 2 playing at half pace and 0 taken as 1. Frame 0 is shown at once, and the
    // first tick decodes it again because currentFrame is still 0.
    KillTimer();
    {
        std::lock_guard lock(criticalSection);
        currentFrame = 0;
        playing = true;
    }
    StartTimer(framePeriod * (speed ? speed : 1));
    DecodeFrame(0);
}

void AviPlayer::Tick() {
    std::lock_guard lock(criticalSection);
    if (!playing) return;
    // Each tick decodes currentFrame and then advances. With length 3, ticks decode 0, 1 and 2,
    // and the fourth finds 3: a looping player restarts at 0 on that tick, and any other kills its
    // own timer and stops.
    if (currentFrame >= length) {
        if (loop) {
            currentFrame = 0;
        } else {
            int32_t id = timerId.exchange(-1);
            if (id != -1) timeKillEvent(static_cast<MMRESULT>(id));
            playing = false;
            return;
        }
    }
    DecodeFrame(currentFrame);
    ++currentFrame;
}

void AviPlayer::Stop() {
    playing = false;
    KillTimer();
}

void AviPlayer::DecodeFrame(uint32_t n) {
    std::lock_guard lock(criticalSection);
    // Frames at or past length are ignored, including a length cut short by a missing frame.
    if (!usable || n >= length) return;
    int32_t bytes = 0;
    const HRESULT read = AVIStreamRead(video, static_cast<int32_t>(n), 1, inputBuffer.data(),
                                       static_cast<int32_t>(inputBuffer.size()), &bytes, nullptr);
    if (read == AVIERR_NODATA) {
        // Fewer frames than the header counts: the movie ends (or loops) after the last one held.
        length = n;
        return;
    }
    // A failed read is decoded with zero bytes.
    if (read != AVIERR_OK) bytes = 0;
    // Colour-table pixels take the table in use at this frame: a file may change it on the way.
    if (bytes > 0 && ReadLe16(inputFormat.data(), kBmiBitCount) <= 8) {
        int32_t size = static_cast<int32_t>(inputFormat.size());
        AVIStreamReadFormat(video, static_cast<int32_t>(n), inputFormat.data(), &size);
    }
    // The decompressor takes this frame's size from the input header.
    WriteLe32(inputFormat.data(), kBmiSizeImage, static_cast<uint32_t>(bytes));
    if (ICDecompress(decompressor, 0, inputFormat.data(), inputBuffer.data(), outputFormat.data(),
                     outputBuffer.data()) != ICERR_OK)
        return;
    DDSURFACEDESC2 desc;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT) != DD_OK) return;
    uint32_t height = desc.dwHeight;
    // The surface was made at the frame's size, so buffer size over height gives the padded stride
    // from construction; each row copy is limited to that stride and to width * 2 bytes.
    uint32_t stride = static_cast<uint32_t>(outputBuffer.size() / height);
    size_t rowBytes = std::min<size_t>(stride, static_cast<size_t>(desc.dwWidth) * 2);
    for (uint32_t y = 0; y < height; ++y) // the decoded frame is bottom-up
        std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + static_cast<size_t>(desc.lPitch) * y,
                    outputBuffer.data() + static_cast<size_t>(stride) * (height - 1 - y), rowBytes);
    surface->Unlock(nullptr);
}

AviSoundPlayer::AviSoundPlayer(const char* file, DirectDraw* directDraw, int loopFlag)
    : AviPlayer(file, directDraw, loopFlag) {
    // Sound is set up only for a usable video player, and a sound failure makes the player
    // unusable.
    if (usable && !CreateSoundStuff(file)) Fail("AVI-CreateSoundStuff failed!", 362);
}

bool AviSoundPlayer::CreateSoundStuff(const char* file) {
    // Each step that fails logs and returns false; objects made by earlier steps are left for the
    // destructor to release.
    if (DirectSoundCreate(nullptr, &directSound, nullptr) != DS_OK) {
        directSound = nullptr;
        Fail("AVI-Direct Sound Create failed", 471);
        return false;
    }
    if (directSound->SetCooperativeLevel(nullptr, DSSCL_NORMAL) != DS_OK) {
        Fail("AVI-SetCooperativeLevel", 480);
        return false;
    }
    DSBUFFERDESC primaryDesc;
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (directSound->CreateSoundBuffer(&primaryDesc, &primary, nullptr) != DS_OK) {
        primary = nullptr;
        Fail("AVI-obtain primary error", 493);
        return false;
    }
    if (AVIStreamOpenFromFile(&sound, file, streamtypeAUDIO, 0, OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK) {
        sound = nullptr;
        Fail("AVI-Soundstream in Avi-File not found", 378);
        return false;
    }
    // The whole track in one buffer, played from frame 0, keeps its pace whatever the file says.
    uint8_t raw[kWaveFormatExBytes] = {};
    int32_t size = sizeof raw;
    WAVEFORMATEX wf;
    // The format is read as raw little-endian bytes; a failed read or a zero block align makes
    // bytes 0, so buffer creation is refused.
    bool ok = AVIStreamReadFormat(sound, 0, raw, &size) == AVIERR_OK;
    wf.wFormatTag = ReadLe16(raw, kWfxFormatTag);
    wf.nChannels = ReadLe16(raw, kWfxChannels);
    wf.nSamplesPerSec = ReadLe32(raw, kWfxSamplesPerSec);
    wf.nAvgBytesPerSec = ReadLe32(raw, kWfxAvgBytesPerSec);
    wf.nBlockAlign = ReadLe16(raw, kWfxBlockAlign);
    wf.wBitsPerSample = ReadLe16(raw, kWfxBitsPerSample);
    int32_t samples = AVIStreamLength(sound);
    // E.g. 22050 samples with block align 4 take 88200 bytes.
    uint64_t bytes = ok && wf.nBlockAlign && samples > 0 ? uint64_t(samples) * wf.nBlockAlign : 0;
    // Capped at 64 MiB rounded down to whole blocks: with block align 3 the cap is 67108863 bytes.
    bytes = std::min<uint64_t>(bytes, (64u << 20) - (64u << 20) % (wf.nBlockAlign ? wf.nBlockAlign : 1));
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = static_cast<uint32_t>(bytes);
    desc.lpwfxFormat = &wf;
    if (bytes == 0 || directSound->CreateSoundBuffer(&desc, &soundBuffer, nullptr) != DS_OK) {
        soundBuffer = nullptr;
        Fail("AVI-InitSound failed for Avi-File", 389);
        return false;
    }
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    // The static buffer is locked whole and filled with as many samples as fit; a failed lock
    // leaves it silent and the function still returns true.
    if (soundBuffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, nullptr, nullptr, 0) == DS_OK) {
        AVIStreamRead(sound, 0, static_cast<int32_t>(bytes1 / wf.nBlockAlign), part1,
                      static_cast<int32_t>(bytes1), nullptr, nullptr);
        soundBuffer->Unlock(part1, bytes1, nullptr, 0);
    }
    return true;
}

AviSoundPlayer::~AviSoundPlayer() {
    // The timer goes before the sound objects; the base destructor then releases the video.
    KillTimer();
    if (soundBuffer) soundBuffer->Release();
    if (primary) primary->Release();
    if (sound) AVIStreamRelease(sound);
    if (directSound) directSound->Release();
}

void AviSoundPlayer::Play(uint32_t speed) {
    if (!usable) return;
    AviPlayer::Play(speed);
    if (soundBuffer) {
        // The sound restarts from its beginning with the video and loops when the loop flag is
        // set.
        soundBuffer->SetCurrentPosition(0);
        soundBuffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
    }
}

void AviSoundPlayer::Stop() {
    AviPlayer::Stop();
    if (soundBuffer) soundBuffer->Stop();
}

void AviSoundPlayer::DecodeFrame(uint32_t n) {
    AviPlayer::DecodeFrame(n);
}

void AviSoundPlayer::Tick() {
    std::lock_guard lock(criticalSection);
    // Read before the base tick resets the frame to 0; criticalSection is held across both calls,
    // so the frame cannot change in between.
    bool wrapped = playing && loop && currentFrame >= length;
    AviPlayer::Tick();
    // A looping movie starts its sound again with its first frame.
    if (wrapped && soundBuffer) {
        // Restarted from its beginning, without the looping flag, on each wrap.
        soundBuffer->SetCurrentPosition(0);
        soundBuffer->Play(0, 0, 0);
    }
}

// The pair owns both players and deletes them in its destructor or in Draw.
AviBlendPair::AviBlendPair(AviPlayer* c, AviPlayer* m, int32_t px, int32_t py)
    : colour(c), mask(m), x(px), y(py) {}

AviBlendPair::~AviBlendPair() {
    delete colour;
    delete mask;
}

void AviBlendPair::Draw(Surface* target) {
    if (!colour || !mask || !target) return;
    // Once the colour player stops, both players are deleted and every later Draw returns at the
    // first check.
    if (!colour->Playing()) {
        delete colour;
        delete mask;
        colour = nullptr;
        mask = nullptr;
        return;
    }
    Surface* cs = colour->GetSurface();
    Surface* ms = mask->GetSurface();
    if (!cs || !ms) return;
    // The player locks are taken colour then mask, then the surfaces in the same order; the
    // surfaces are unlocked in reverse.
    std::lock_guard colourLock(colour->Lock());
    std::lock_guard maskLock(mask->Lock());
    DDSURFACEDESC2 cd, md, td;
    if (cs->Lock(nullptr, &cd, DDLOCK_WAIT) != DD_OK) return;
    if (ms->Lock(nullptr, &md, DDLOCK_WAIT) != DD_OK) {
        cs->Unlock(nullptr);
        return;
    }
    if (target->Lock(nullptr, &td, DDLOCK_WAIT) == DD_OK) {
        // A green mask of 0x03E0 means 5-5-5; any other mask is treated as 5-6-5.
        const bool is555 = td.ddpfPixelFormat.dwGBitMask == 0x03E0;
        const uint32_t red = is555 ? 0x7C00 : 0xF800, green = is555 ? 0x03E0 : 0x07E0, blue = 0x1F;
        // Only the overlap of the two sources is drawn, clipped to the target: with y at -5, the
        // first row drawn is source row 5, on target row 0.
        int32_t w = static_cast<int32_t>(std::min(cd.dwWidth, md.dwWidth));
        int32_t h = static_cast<int32_t>(std::min(cd.dwHeight, md.dwHeight));
        for (int32_t r = std::max(0, -y); r < h && y + r < static_cast<int32_t>(td.dwHeight); ++r) {
            auto* c = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(cd.lpSurface) + cd.lPitch * r);
            auto* m = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(md.lpSurface) + md.lPitch * r);
            auto* d = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(td.lpSurface) + td.lPitch * (y + r));
            for (int32_t col = std::max(0, -x); col < w && x + col < static_cast<int32_t>(td.dwWidth);
                 ++col) {
                // The mask's grey level from its green channel, widened to 8 bits.
                uint32_t g = (m[col] & green) >> 5;
                // E.g. 5-6-5 green 63 gives 252 | 3 = 255, and 5-5-5 green 31 gives 248 | 7 = 255,
                // so a full mask copies the colour pixel and 0 leaves the target.
                uint32_t a = is555 ? (g << 3) | (g >> 2) : (g << 2) | (g >> 4);
                uint32_t p = c[col], t = d[x + col];
                if (a == 0) continue;
                if (a == 255) {
                    d[x + col] = static_cast<uint16_t>(p);
                    continue;
                }
                // Weight a out of 256 for each channel; a of 128 averages the two pixels.
                auto mix = [&](uint32_t mask) {
                    return (((p & mask) * a + (t & mask) * (256 - a)) >> 8) & mask;
                };
                d[x + col] = static_cast<uint16_t>(mix(red) | mix(green) | mix(blue));
            }
        }
        target->Unlock(nullptr);
    }
    ms->Unlock(nullptr);
    cs->Unlock(nullptr);
}
