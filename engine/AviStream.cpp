/*
 * Opens an AVI file's video stream, finds a decompressor whose output matches the target surface's
 * pixel masks, and decodes frames into a bottom-up buffer that the draw routines copy or convert
 * onto a locked surface. Open fills the formats, length, buffer size and decompressor that
 * MakeBuffers, Start, Step and Prepare rely on, so it must succeed first. Start allocates the
 * buffers, decodes frame 0 and starts the sound; each Step then decodes one frame and clears
 * playing past the end. frameLock guards the frame buffers across decoding, freeing and drawing.
 * The sound track is read whole into one static buffer on its first start and kept until Close or
 * ReleaseSound.
 */
#include "engine/AviStream.h"

#include "engine/AviSystem.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace platform;

namespace {

// A compressed frame larger than this is skipped (the last picture stays).
constexpr uint32_t kMaxFrameBytes = 16u << 20;
// Sound longer than this is cut off rather than buffered.
constexpr uint64_t kMaxSoundBytes = 64u << 20;

} // namespace

// Negative coordinates become skipped source pixels. For example, x = -10 with width 100 on a
// 640-wide target gives x 0, skipX 10 and width 90. A picture lying wholly left of or above the
// target ends with a width or height below 1, which empty() reports.
ClipBox ClipToTarget(int32_t x, int32_t y, int32_t width, int32_t height, const LockedTarget& target) {
    ClipBox box;
    box.x = x;
    box.y = y;
    box.width = width;
    box.height = height;
    if (x < 0) {
        box.width += x;
        box.skipX = -x;
        box.x = 0;
    }
    if (y < 0) {
        box.height += y;
        box.skipY = -y;
        box.y = 0;
    }
    if (box.x >= target.width || box.y >= target.height) {
        box.width = box.height = 0;
        return box;
    }
    // The right and bottom edges are trimmed: x = 600 with width 100 on 640 leaves width 40.
    box.width = std::min(box.width, target.width - box.x);
    box.height = std::min(box.height, target.height - box.y);
    return box;
}

Zu_AviStream::~Zu_AviStream() {
    Close();
}

// Returns 0 until Open has read a full bitmap header.
int32_t Zu_AviStream::Width() const {
    return inputFormat.size() >= kBitmapInfoHeaderBytes
               ? static_cast<int32_t>(ReadLe32(inputFormat.data(), kBmiWidth))
               : 0;
}

int32_t Zu_AviStream::Height() const {
    if (inputFormat.size() < kBitmapInfoHeaderBytes) return 0;
    // A negative height marks rows stored top down (FFmpeg writes plain frames so); the decoder
    // hands every picture over bottom up all the same.
    const int64_t height = static_cast<int32_t>(ReadLe32(inputFormat.data(), kBmiHeight));
    // The value is widened to 64 bits so that negating INT32_MIN gives 2^31, which is then capped
    // to INT32_MAX.
    return static_cast<int32_t>(std::min<int64_t>(height < 0 ? -height : height, INT32_MAX));
}

// Returns 1 on success and 0 on any failure. A video stream opened before the failure stays open
// until Close releases it.
int Zu_AviStream::Open(const char* file, Zu_AviSystem* owner, uint32_t modeWord) {
    length = 0;
    currentFrame = 0;
    framePeriod = 0;
    if (AVIStreamOpenFromFile(&video, file, streamtypeVIDEO, 0, OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK) {
        video = nullptr;
        return 0;
    }
    // The low 12 bits choose the output layout and the bits above choose the zoom. For example,
    // 0x2001 gives mode 1 (24-bit) at zoom 2.
    formatMode = modeWord & 0xFFF;
    zoom = modeWord >> 12;
    if (zoom == 0) zoom = 1;
    system = owner;

    // The first call only asks for the format's size; the second reads it into a buffer of exactly
    // that size.
    int32_t size = 0;
    if (AVIStreamReadFormat(video, 0, nullptr, &size) != AVIERR_OK ||
        size < static_cast<int32_t>(kBitmapInfoHeaderBytes))
        return 0;
    inputFormat.assign(static_cast<size_t>(size), 0);
    if (AVIStreamReadFormat(video, 0, inputFormat.data(), &size) != AVIERR_OK) return 0;
    // The output header is at least the V4 size, so the four mask words written below fall inside
    // it.
    uint32_t outSize = std::max<uint32_t>(static_cast<uint32_t>(inputFormat.size()), kBitmapV4HeaderBytes);
    outputFormat.assign(outSize, 0);
    int32_t streamLength = AVIStreamLength(video);
    length = streamLength > 0 ? static_cast<uint32_t>(streamLength) : 0;
    AVIStreamInfo(video, &videoInfo, 140);
    std::memcpy(outputFormat.data(), inputFormat.data(), inputFormat.size());
    WriteLe32(outputFormat.data(), kBmiSize, outSize);

    // A stream without a picture size or a frame rate cannot be timed or laid out.
    int32_t width = Width(), height = Height();
    if (videoInfo.dwRate == 0 || videoInfo.dwScale == 0 || width <= 0 || height <= 0 ||
        width > kMaxDimension || height > kMaxDimension)
        return 0;

    // The positive height is written whatever sign the input carries, so the output is described
    // as bottom up.
    WriteLe32(outputFormat.data(), kBmiHeight, static_cast<uint32_t>(height));
    // Mode 1 gives 24 bits and mode 2 gives 8. Any other mode gives 16 bits as bit fields, using
    // the target surface's masks.
    uint16_t bits = formatMode == 1 ? 24 : formatMode == 2 ? 8 : 16;
    uint32_t compression = bits == 16 ? BI_BITFIELDS : BI_RGB;
    WriteLe16(outputFormat.data(), kBmiBitCount, bits);
    WriteLe32(outputFormat.data(), kBmiCompression, compression);
    WriteLe32(outputFormat.data(), kBmiClrUsed, 0);
    const DDPIXELFORMAT& pf = system->target.ddpfPixelFormat;
    WriteLe32(outputFormat.data(), kBmiRedMask, pf.dwRBitMask);
    WriteLe32(outputFormat.data(), kBmiGreenMask, pf.dwGBitMask);
    WriteLe32(outputFormat.data(), kBmiBlueMask, pf.dwBBitMask);
    WriteLe32(outputFormat.data(), kBmiAlphaMask, pf.dwRGBAlphaBitMask);
    // Rows are padded to 4 bytes. For width 321 at 24 bits, 963 + 3 rounds down to 964. At 16
    // bits, the 4-pixel rounding gives 324 * 2 = 648 bytes, against an aligned row of 644.
    uint64_t alignedRow = (static_cast<uint64_t>(width) * bits / 8 + 3) & ~uint64_t(3);
    // A 16-bit picture has rows of a width rounded up to 4 pixels. The size an 8- or 24-bit picture
    // would copy from the input says nothing about the decoded picture (a smaller one would be
    // overrun, a larger one, up to 4 GiB from a damaged file, never filled): its rows decide.
    uint64_t imageSize = compression != BI_RGB
                             ? ((static_cast<uint64_t>(width) + 3) & ~uint64_t(3)) * height * bits / 8
                             : alignedRow * height;
    // Guarantees the output buffer is never smaller than height aligned rows.
    if (imageSize < alignedRow * height) imageSize = alignedRow * height;
    WriteLe32(outputFormat.data(), kBmiSizeImage, static_cast<uint32_t>(imageSize));

    uint64_t frameBytes = videoInfo.dwSuggestedBufferSize;
    if (frameBytes == 0)
        frameBytes = static_cast<uint64_t>(width) * height * ReadLe16(inputFormat.data(), kBmiBitCount) / 8;
    // One compressed frame never needs more than this; the file's word is not trusted further.
    inputBufferSize = static_cast<uint32_t>(std::min<uint64_t>(frameBytes, kMaxFrameBytes));

    decompressor = ICLocate(ICTYPE_VIDEO, videoInfo.fccHandler, inputFormat.data(), outputFormat.data(),
                            ICMODE_DECOMPRESS);
    if (!decompressor) return 0;
    ICSendMessage(decompressor, ICM_DECOMPRESS_BEGIN, reinterpret_cast<uintptr_t>(inputFormat.data()),
                  reinterpret_cast<uintptr_t>(outputFormat.data()));

    // Draw16 and Draw24 step through the output by this row size, for example 648 bytes in the
    // 16-bit case above.
    outputStride = static_cast<uint32_t>(imageSize / static_cast<uint32_t>(height));
    uint64_t rate = videoInfo.dwRate, scale = videoInfo.dwScale;
    // Both values are rounded to nearest. With rate 30000 and scale 1001, this gives 30 frames per
    // second and a period of 1016000 / 30000 = 33 ms.
    framesPerSecond = static_cast<uint32_t>((rate + scale / 2) / scale);
    framePeriod = static_cast<uint32_t>(std::min<uint64_t>((scale * 1000 + rate / 2) / rate, UINT32_MAX));

    // The sound stream is optional: without it the clip plays silent and Open still succeeds.
    if (AVIStreamOpenFromFile(&sound, file, streamtypeAUDIO, 0, OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK)
        sound = nullptr;
    return 1;
}

// Allocates only the buffers still missing, so repeated starts reuse them. Returns the output
// size, or 0 when no output buffer exists.
uint32_t Zu_AviStream::MakeBuffers() {
    std::lock_guard lock(frameLock);
    uint32_t outSize =
        outputFormat.size() >= kBitmapInfoHeaderBytes ? ReadLe32(outputFormat.data(), kBmiSizeImage) : 0;
    if (!inputBuffer && inputBufferSize) inputBuffer = static_cast<uint8_t*>(std::calloc(inputBufferSize, 1));
    if (!outputBuffer && outSize) outputBuffer = static_cast<uint8_t*>(std::calloc(outSize, 1));
    return outputBuffer ? outSize : 0;
}

void Zu_AviStream::Prepare() {
    const uint32_t outSize = MakeBuffers();
    // DecodeFrame can lower length when the file ends early, and the loop re-reads length on each
    // pass, so it stops there.
    for (uint32_t n = 0; n < length; ++n)
        DecodeFrame(n);
    // The first start shows what a fresh stream would: an empty first frame stays blank.
    std::lock_guard lock(frameLock);
    if (outputBuffer) std::memset(outputBuffer, 0, outSize);
}

uint8_t Zu_AviStream::Start(int32_t volume) {
    MakeBuffers();
    // Frame 0 is decoded before the sound starts. currentFrame is then 1, so the first Step
    // decodes frame 1.
    currentFrame = 0;
    DecodeFrame(0);
    StartSound(volume);
    currentFrame = 1;
    playing = 1;
    return playing;
}

void Zu_AviStream::Step(int32_t frame) {
    // Passing -1 continues from currentFrame; any other value jumps to that frame.
    if (frame != -1) currentFrame = static_cast<uint32_t>(frame);
    if (currentFrame < length) DecodeFrame(currentFrame);
    // The frame may have turned out to lie past the file's last one.
    if (currentFrame < length)
        ++currentFrame;
    else
        playing = 0;
}

void Zu_AviStream::DecodeFrame(uint32_t n) {
    if (n >= length || !inputBuffer || !decompressor) return;
    int32_t bytes = 0;
    const HRESULT read = AVIStreamRead(video, static_cast<int32_t>(n), 1, inputBuffer,
                                       static_cast<int32_t>(inputBufferSize), &bytes, nullptr);
    // If the header claims 100 frames but the file holds 80, reading frame 80 sets length to 80,
    // and Step then ends playback there.
    if (read == AVIERR_NODATA) {
        // The file holds fewer frames than its header counts (a writer that could not go back to
        // count them leaves a placeholder there): the movie ends after the last one it holds.
        length = n;
        return;
    }
    // A failed read leaves the decompressor with a zero-byte frame.
    if (read != AVIERR_OK) bytes = 0;
    // Colour-table pixels take the table in use at this frame: a file may change it on the way.
    if (bytes > 0 && ReadLe16(inputFormat.data(), kBmiBitCount) <= 8) {
        int32_t size = static_cast<int32_t>(inputFormat.size());
        AVIStreamReadFormat(video, static_cast<int32_t>(n), inputFormat.data(), &size);
    }
    // The decompressor is told the size of the frame just read, not the size the header carried.
    WriteLe32(inputFormat.data(), kBmiSizeImage, static_cast<uint32_t>(bytes));
    // Only the decompress is locked, so drawing never reads a half-written frame and FreeBuffers
    // cannot free the output buffer during decoding.
    std::lock_guard lock(frameLock);
    if (outputBuffer)
        ICDecompress(decompressor, 0, inputFormat.data(), inputBuffer, outputFormat.data(), outputBuffer);
}

void Zu_AviStream::FreeBuffers() {
    std::lock_guard lock(frameLock);
    std::free(inputBuffer);
    std::free(outputBuffer);
    inputBuffer = nullptr;
    outputBuffer = nullptr;
}

// The frame buffers and the sound buffer stay for the next start: a clip played again asks the
// heap for nothing. Closing gives them back.
void Zu_AviStream::Stop() {
    StopSound();
    playing = 0;
}

// Decompression is ended before the decompressor is closed, and the sound buffer is released
// before its stream. A second call finds null handles and only clears state.
void Zu_AviStream::Close() {
    if (decompressor) {
        ICSendMessage(decompressor, ICM_DECOMPRESS_END, 0, 0);
        ICClose(decompressor);
        decompressor = nullptr;
    }
    FreeBuffers();
    inputFormat.clear();
    outputFormat.clear();
    if (video) AVIStreamRelease(video);
    video = nullptr;
    ReleaseSound();
    if (sound) AVIStreamRelease(sound);
    sound = nullptr;
    playing = 0;
}

// The whole sound track goes into one buffer that plays once from frame 0, so it keeps its pace
// whatever the file's suggested buffer size says.
bool Zu_AviStream::OpenSound() {
    if (!sound) return false;
    // A non-null soundFormat means an earlier call got past reading the format, so that call's
    // outcome is returned without rebuilding anything.
    if (soundFormat) return soundBuffer != nullptr;
    // At most the fixed WAVEFORMATEX fields are read; size caps the read at the local array.
    uint8_t raw[kWaveFormatExBytes] = {};
    int32_t size = sizeof raw;
    if (AVIStreamReadFormat(sound, 0, raw, &size) != AVIERR_OK) {
        AVIStreamRelease(sound);
        sound = nullptr;
        return false;
    }
    soundFormat = new WAVEFORMATEX;
    soundFormat->wFormatTag = ReadLe16(raw, kWfxFormatTag);
    soundFormat->nChannels = ReadLe16(raw, kWfxChannels);
    soundFormat->nSamplesPerSec = ReadLe32(raw, kWfxSamplesPerSec);
    soundFormat->nAvgBytesPerSec = ReadLe32(raw, kWfxAvgBytesPerSec);
    soundFormat->nBlockAlign = ReadLe16(raw, kWfxBlockAlign);
    soundFormat->wBitsPerSample = ReadLe16(raw, kWfxBitsPerSample);
    AVIStreamInfo(sound, &soundInfo, 140);
    // nBlockAlign must be non-zero because it divides the byte cap below and the sample count
    // read.
    if (!system || !system->sound || soundFormat->nBlockAlign == 0) return false;

    int32_t samples = AVIStreamLength(sound);
    uint64_t bytes = samples > 0 ? static_cast<uint64_t>(samples) * soundFormat->nBlockAlign : 0;
    // The cap is rounded down to whole blocks. With 6-byte blocks, 67108864 % 6 = 4, so at most
    // 67108860 bytes are buffered.
    bytes = std::min(bytes, kMaxSoundBytes - kMaxSoundBytes % soundFormat->nBlockAlign);
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = static_cast<uint32_t>(bytes);
    desc.lpwfxFormat = soundFormat;
    // Releasing the stream here makes every later call stop at the first check instead of
    // retrying.
    if (bytes == 0 || system->sound->CreateSoundBuffer(&desc, &soundBuffer, nullptr) != DS_OK) {
        soundBuffer = nullptr;
        AVIStreamRelease(sound);
        sound = nullptr;
        return false;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    // Reads as many whole blocks as the first locked part holds, starting at sample 0.
    if (soundBuffer->Lock(0, desc.dwBufferBytes, &part1, &bytes1, &part2, &bytes2, 0) == DS_OK) {
        int32_t got = 0;
        AVIStreamRead(sound, 0, static_cast<int32_t>(bytes1 / soundFormat->nBlockAlign), part1,
                      static_cast<int32_t>(bytes1), &got, nullptr);
        soundBuffer->Unlock(part1, bytes1, part2, bytes2);
    }
    return true;
}

void Zu_AviStream::StartSound(int32_t volume) {
    if (!OpenSound() || !soundBuffer) return;
    soundBuffer->SetCurrentPosition(0);
    soundBuffer->SetVolume(volume);
    soundBuffer->Play(0, 0, 0);
}

void Zu_AviStream::StopSound() {
    // Stopping also rewinds the buffer, so the next Play starts from the beginning of the track.
    if (!soundBuffer) return;
    soundBuffer->Stop();
    soundBuffer->SetCurrentPosition(0);
}

void Zu_AviStream::ReleaseSound() {
    StopSound();
    if (soundBuffer) soundBuffer->Release();
    soundBuffer = nullptr;
    delete soundFormat;
    soundFormat = nullptr;
}

bool LockTarget(Surface* surface, LockedTarget& target) {
    if (!surface) return false;
    DDSURFACEDESC2 desc;
    desc.dwSize = 124;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT) != DD_OK) return false;
    target.bits = static_cast<uint8_t*>(desc.lpSurface);
    target.pitch = desc.lPitch;
    target.width = static_cast<int32_t>(desc.dwWidth);
    target.height = static_cast<int32_t>(desc.dwHeight);
    return true;
}

// The frame is copied byte for byte at 2 bytes per pixel, with no conversion. Open built the
// 16-bit output with the target's own masks, so the pixel format argument is not needed here.
void Zu_AviStream::Draw16(int32_t x, int32_t y, Surface* surface, int32_t) {
    if (!playing) return;
    LockedTarget target;
    if (!LockTarget(surface, target)) return;
    int32_t width = Width(), height = Height();
    ClipBox box = ClipToTarget(x, y, width, height, target);
    {
        std::lock_guard lock(frameLock);
        if (!box.empty() && outputBuffer) {
            for (int32_t r = 0; r < box.height; ++r) {
                // The output is bottom up, so screen row r reads source row height - 1 - skipY -
                // r. With height 240 and skipY 10, screen row 0 reads row 229.
                const uint8_t* src = outputBuffer +
                                     static_cast<size_t>(outputStride) * (height - 1 - box.skipY - r) +
                                     static_cast<size_t>(box.skipX) * 2;
                uint8_t* dst = target.bits + static_cast<size_t>(target.pitch) * (box.y + r) + box.x * 2;
                std::memcpy(dst, src, static_cast<size_t>(box.width) * 2);
            }
        }
        // Unlock is reached only after LockTarget succeeded, so the lock and the unlock always
        // pair.
        surface->Unlock(nullptr);
    }
}

void Zu_AviStream::Draw24(int32_t x, int32_t y, Surface* surface, int32_t pixelFormat) {
    if (!playing) return;
    LockedTarget target;
    if (!LockTarget(surface, target)) return;
    int32_t width = Width(), height = Height();
    // Clipping works in screen pixels of the zoomed picture, and the results are then divided back
    // by the zoom. With z = 2, a clipped width of 101 gives 50 columns, and the partial block at
    // the edge is not drawn.
    int32_t z = static_cast<int32_t>(std::min<uint32_t>(zoom, 64));
    ClipBox box = ClipToTarget(x, y, width * z, height * z, target);
    {
        std::lock_guard lock(frameLock);
        int32_t columns = box.width / z, rows = box.height / z;
        int32_t skipX = box.skipX / z, skipY = box.skipY / z;
        if (!box.empty() && outputBuffer && columns > 0 && rows > 0) {
            for (int32_t r = 0; r < rows; ++r) {
                const uint8_t* src = outputBuffer +
                                     static_cast<size_t>(outputStride) * (height - 1 - skipY - r) +
                                     static_cast<size_t>(skipX) * 3;
                for (int32_t c = 0; c < columns; ++c) {
                    // A 24-bit DIB stores each pixel as blue, green, red, so the bytes are passed
                    // to Pack16 in reverse order.
                    uint16_t pixel = Pack16(src[3 * c + 2], src[3 * c + 1], src[3 * c], pixelFormat);
                    // Each source pixel fills a z by z block of target pixels.
                    for (int32_t dy = 0; dy < z; ++dy) {
                        auto* dst =
                            reinterpret_cast<uint16_t*>(target.bits + static_cast<size_t>(target.pitch) *
                                                                          (box.y + r * z + dy)) +
                            box.x + c * z;
                        for (int32_t dx = 0; dx < z; ++dx)
                            dst[dx] = pixel;
                    }
                }
            }
        }
        surface->Unlock(nullptr);
    }
}
