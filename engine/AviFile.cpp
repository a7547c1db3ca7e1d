/*
 * Plays a clip of a colour stream and an optional matte stream, blends its frames onto 16-bit
 * surfaces and pools the streams of closed clips for reuse. Open takes a pooled stream matching
 * file, mode and system, or opens a new one. Close stops the clip and hands both streams back
 * under the names and modes recorded at Open. After Play, either a periodic multimedia timer steps
 * one frame per TimerProc tick, or FollowClock catches the streams up to the manual clock on each
 * query or draw; both run under lock_.
 */
#include "engine/AviFile.h"

#include "engine/AviSystem.h"
#include "platform/MmTimer.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace platform;

namespace {
// Open streams of closed clips, by file, mode and system, the oldest first. Made once and never
// freed with the program's statics: a clip closed at exit still finds it.
struct KeptStream {
    char file[128];
    uint32_t mode;
    Zu_AviSystem* system;
    Zu_AviStream* stream;
};
constexpr size_t kKeptStreams = 48;

// Reserving the cap means pushes never reallocate, because Keep drops the oldest entry before the
// size could pass kKeptStreams.
std::vector<KeptStream>& Kept() {
    static auto* kept = [] {
        auto* v = new std::vector<KeptStream>;
        v->reserve(kKeptStreams);
        return v;
    }();
    return *kept;
}
std::mutex& KeptLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// Null names and names of 128 bytes or more are neither pooled nor looked up; a 127-character path
// plus its terminator fills the field exactly.
bool FitsName(const char* file) {
    return file && std::strlen(file) < sizeof KeptStream{}.file;
}

Zu_AviStream* TakeKept(const char* file, uint32_t mode, Zu_AviSystem* system) {
    if (!FitsName(file)) return nullptr;
    std::lock_guard lock(KeptLock());
    std::vector<KeptStream>& kept = Kept();
    // The first match is the oldest of its kind. Erasing it gives the stream to one clip only and
    // keeps the remaining entries in age order.
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].mode == mode && kept[i].system == system && std::strcmp(kept[i].file, file) == 0) {
            Zu_AviStream* s = kept[i].stream;
            kept.erase(kept.begin() + long(i));
            return s;
        }
    return nullptr;
}

// Keeps the stream for the next clip of its file; past the pool's size the oldest is closed.
void Keep(const char* file, uint32_t mode, Zu_AviSystem* system, Zu_AviStream* stream) {
    if (!stream) return;
    // Every stream handed back has its sound released, pooled or not; a stream whose name cannot
    // be pooled could never be found again, so it is deleted at once.
    stream->ReleaseSound();
    if (!FitsName(file)) {
        delete stream;
        return;
    }
    // An evicted stream is deleted only after the pool lock is released.
    Zu_AviStream* dropped = nullptr;
    {
        std::lock_guard lock(KeptLock());
        std::vector<KeptStream>& kept = Kept();
        if (kept.size() >= kKeptStreams) {
            dropped = kept.front().stream;
            kept.erase(kept.begin());
        }
        KeptStream k{};
        std::memcpy(k.file, file, std::strlen(file) + 1);
        k.mode = mode;
        k.system = system;
        k.stream = stream;
        kept.push_back(k);
    }
    delete dropped;
}

Zu_AviStream* OpenStream(const char* file, Zu_AviSystem* system, uint32_t mode) {
    // A pooled stream is reused without opening it again; on a miss, a failed open frees the new
    // stream and yields null.
    if (Zu_AviStream* kept = TakeKept(file, mode, system)) return kept;
    auto* s = new Zu_AviStream;
    if (!s->Open(file, system, mode)) {
        delete s;
        return nullptr;
    }
    return s;
}

void CopyName(char (&to)[128], const char* from) {
    to[0] = 0;
    if (FitsName(from)) std::memcpy(to, from, std::strlen(from) + 1);
}
} // namespace

Zu_AviFile::~Zu_AviFile() {
    Close();
}

void Zu_AviFile::ReleaseKeptStreams() {
    std::vector<Zu_AviStream*> streams;
    {
        std::lock_guard lock(KeptLock());
        for (const KeptStream& k : Kept())
            streams.push_back(k.stream);
        Kept().clear();
    }
    for (Zu_AviStream* s : streams)
        delete s;
}

int Zu_AviFile::Open(int32_t, int32_t, const char* colourFile, const char* companionFile,
                     Zu_AviSystem* system, uint32_t colourMode, uint32_t companionMode, uint16_t ax,
                     uint16_t ay) {
    // A clip that already has a colour stream only takes the new anchor and keeps its files until
    // Close; the position arguments are unused. Returns 0 only when the colour stream fails to
    // open. A matte that is missing or of another size deletes both streams and still returns 1,
    // leaving HasColourStream false.
    std::lock_guard lock(lock_);
    if (colour) {
        anchorX = ax;
        anchorY = ay;
        return 1;
    }
    colour = OpenStream(colourFile, system, colourMode);
    if (!colour) return 0;
    CopyName(colourName_, colourFile);
    CopyName(companionName_, companionFile);
    colourMode_ = colourMode;
    companionMode_ = companionMode;
    system_ = system;
    if (companionFile) {
        companion = OpenStream(companionFile, system, companionMode);
        // The matte is read at the colour clip's coordinates, so it must have the same size.
        if (!companion || companion->Width() != colour->Width() || companion->Height() != colour->Height()) {
            delete companion;
            delete colour;
            companion = nullptr;
            colour = nullptr;
            return 1;
        }
    }
    anchorX = ax;
    anchorY = ay;
    return 1;
}

void Zu_AviFile::Play(int32_t x, int32_t y) {
    bool failed = false;
    int32_t wallTimer = -1;
    {
        std::lock_guard lock(lock_);
        if (colour) {
            colour->Start(volume);
            if (companion) companion->Start(volume);
            busy = 0;
            idleTicks = 0;
            uint32_t now = 0;
            // The frame clock is used only when wallClock is off and PeekManualClock supplies a
            // time, which becomes the clip's start; otherwise a timer of framePeriod milliseconds
            // is started unless one is already running.
            followsFrameClock = !wallClock && PeekManualClock(now);
            if (followsFrameClock) {
                clockStart_ = now;
                clockSteps_ = 0;
                // Setting the id to -1 first makes any wall-timer tick already queued return at
                // TimerProc's id check.
                wallTimer = timerId.exchange(-1);
            } else if (!TimerRunning()) {
                MMRESULT id = timeSetEvent(colour->framePeriod, 0, &Zu_AviFile::TimerProc,
                                           reinterpret_cast<uintptr_t>(this), TIME_PERIODIC);
                if (id == 0)
                    failed = true;
                else
                    timerId = static_cast<int32_t>(id);
            }
        }
        lastDrawnFrame = -1;
        positionX = x;
        positionY = y;
    }
    // Killed outside the lock: a tick at work waits for it.
    if (wallTimer != -1) timeKillEvent(static_cast<MMRESULT>(wallTimer));
    // A timer that could not be created leaves the clip stopped.
    if (failed) Stop();
}

void Zu_AviFile::FollowClock() {
    // Called with lock_ held; a timer-driven or finished clip is left alone.
    if (!followsFrameClock || !colour || !colour->playing) return;
    uint32_t now = 0;
    if (!PeekManualClock(now)) {
        // The run's clock is gone and nothing would step the clip again: it is over.
        colour->playing = 0;
        return;
    }
    // The steps the timer would have taken by now, each a frame as on the timer.
    const uint32_t due = (now - clockStart_) / std::max<uint32_t>(colour->framePeriod, 1);
    while (clockSteps_ < due && colour->playing) {
        const uint32_t frame = colour->currentFrame;
        colour->Step(-1);
        // The matte is stepped to the frame the colour stream held before its own step, as in
        // TimerProc, so the two stay in step.
        if (companion) companion->Step(static_cast<int32_t>(frame));
        ++clockSteps_;
    }
}

void Zu_AviFile::SetPosition(int32_t x, int32_t y) {
    positionX = x;
    positionY = y;
}

void Zu_AviFile::SetVolume(int32_t v) {
    volume = v;
}

void Zu_AviFile::StopStreams() {
    if (colour) colour->Stop();
    if (companion) companion->Stop();
}

void Zu_AviFile::Stop() {
    int32_t id;
    {
        std::lock_guard lock(lock_);
        // With the id cleared under lock_, any later tick returns at TimerProc's check; the kill
        // stays outside the lock, which a running tick holds.
        id = timerId.exchange(-1);
    }
    // Killing waits for a callback that is running, so none is at work past this point.
    if (id != -1) timeKillEvent(static_cast<MMRESULT>(id));
    std::lock_guard lock(lock_);
    busy = 0;
    followsFrameClock = false;
    StopStreams();
}

void Zu_AviFile::Close() {
    // Stop comes first, so no tick steps a stream once it is in the pool.
    Stop();
    std::lock_guard lock(lock_);
    wallClock = false;
    Keep(colourName_, colourMode_, system_, colour);
    Keep(companionName_, companionMode_, system_, companion);
    colour = nullptr;
    companion = nullptr;
}

void Zu_AviFile::TimerProc(uint32_t id, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    auto* clip = reinterpret_cast<Zu_AviFile*>(user);
    std::lock_guard lock(clip->lock_);
    // A tick of a timer that was stopped or replaced meanwhile does nothing.
    if (clip->timerId != static_cast<int32_t>(id)) return;
    clip->busy = 1;
    if (!clip->colour) {
        clip->busy = 0;
        return;
    }
    if (clip->colour->playing) {
        clip->idleTicks = 0;
        uint32_t frame = clip->colour->currentFrame;
        clip->colour->Step(-1);
        if (clip->companion) clip->companion->Step(static_cast<int32_t>(frame));
        clip->busy = 0;
        return;
    }
    clip->busy = 0;
    // At a 40 ms period the timer kills itself 72 ticks, about 2.9 seconds, after the movie stops
    // playing; clearing the id lets a later Play start a new timer.
    if (++clip->idleTicks >= kIdleTicksToStop) {
        timeKillEvent(id);
        clip->timerId = -1;
        clip->StopStreams();
    }
}

uint8_t Zu_AviFile::GetProgress(int32_t* percent) {
    std::lock_guard lock(lock_);
    FollowClock();
    // Returns 0 with percent untouched when there is no colour stream or the frame has reached
    // length, which also keeps a zero length from being divided by; frame 45 of 90 gives 50.
    if (!colour || colour->currentFrame >= colour->length) return 0;
    if (percent)
        *percent = static_cast<int32_t>(static_cast<uint64_t>(colour->currentFrame) * 100 / colour->length);
    return colour->playing;
}

bool Zu_AviFile::HasNewFrame() {
    std::lock_guard lock(lock_);
    FollowClock();
    if (!colour) return false;
    int32_t frame = static_cast<int32_t>(colour->currentFrame);
    // True once per change of frame: Play's reset to -1 makes the first call after it true.
    if (frame == lastDrawnFrame) return false;
    lastDrawnFrame = frame;
    return true;
}

int Zu_AviFile::DrawFrame(int32_t viewX, int32_t viewY, Surface* surface, int32_t pixelFormat) {
    std::lock_guard lock(lock_);
    FollowClock();
    if (!colour) return 1;
    // viewX counts 40-pixel steps and viewY 10-pixel steps: position (500, 300), view (2, 5) and
    // anchor (32, 16) draw at (388, 234).
    int32_t x = positionX - viewX * 40 - anchorX;
    int32_t y = positionY - viewY * 10 - anchorY;
    uint32_t c = colour->formatMode;
    // Colour mode 1 is 24-bit and 0 is 16-bit, and matte mode 2 is one byte a pixel; an unlisted
    // pairing draws nothing, and 1 is returned in every case.
    if (!companion) {
        if (c == 1) colour->Draw24(x, y, surface, pixelFormat);
        if (c == 0) colour->Draw16(x, y, surface, pixelFormat);
        return 1;
    }
    uint32_t m = companion->formatMode;
    if (c == 0 && m == 0) Compose16x16(x, y, surface, pixelFormat);
    if (c == 0 && m == 1) Compose16x24(x, y, surface, pixelFormat);
    if (c == 1 && m == 2) Compose24x8(x, y, surface, pixelFormat);
    if (c == 1 && m == 1) Compose24x24(x, y, surface, pixelFormat);
    return 1;
}

int Zu_AviFile::InfoMessage(const char* text) {
    std::fprintf(stderr, "Message: %s\n", text ? text : "");
    return 0;
}

namespace {

struct Channels {
    uint32_t red, green, blue;
};

Channels MasksFor(int32_t pixelFormat) {
    if (pixelFormat == 555) return {0x7C00, 0x03E0, 0x001F};
    return {0xF800, 0x07E0, 0x001F};
}

// One channel mixed in place: (p * w + d * (scale - w)) >> shift, kept to the channel's bits.
inline uint32_t Mix(uint32_t p, uint32_t d, uint32_t mask, int32_t w, int32_t scale, int shift) {
    // E.g. 5-6-5 red with p 0xF800, d 0 and w 16 of 32: 0xF800 * 16 >> 5 is 0x7C00, masked to
    // 0x7800; the products stay under 2^24.
    int32_t v = static_cast<int32_t>(p & mask) * w + static_cast<int32_t>(d & mask) * (scale - w);
    return static_cast<uint32_t>(v >> shift) & mask;
}

} // namespace

template <class Blend>
void Zu_AviFile::Compose(int32_t x, int32_t y, Surface* surface, Blend blend) {
    if (!colour || !companion) return;
    LockedTarget target;
    if (!LockTarget(surface, target)) return;
    // The buffers are bottom-up, so target row box.y + r reads buffer row height - 1 - skipY - r;
    // with skipY 0, a 100-row clip starts at row 99. The surface is unlocked under the frame locks
    // even when the box is empty.
    int32_t width = colour->Width(), height = colour->Height();
    ClipBox box = ClipToTarget(x, y, width, height, target);
    {
        std::lock_guard colourLock(colour->frameLock);
        std::lock_guard companionLock(companion->frameLock);
        if (!box.empty() && colour->outputBuffer && companion->outputBuffer) {
            const uint32_t pBytes = colour->formatMode == 1 ? 3 : 2;
            const uint32_t mBytes = companion->formatMode == 1 ? 3 : companion->formatMode == 2 ? 1 : 2;
            for (int32_t r = 0; r < box.height; ++r) {
                int32_t row = height - 1 - box.skipY - r;
                const uint8_t* p = colour->outputBuffer + static_cast<size_t>(colour->outputStride) * row +
                                   static_cast<size_t>(box.skipX) * pBytes;
                const uint8_t* m = companion->outputBuffer +
                                   static_cast<size_t>(companion->outputStride) * row +
                                   static_cast<size_t>(box.skipX) * mBytes;
                auto* d = reinterpret_cast<uint16_t*>(target.bits +
                                                      static_cast<size_t>(target.pitch) * (box.y + r)) +
                          box.x;
                for (int32_t c = 0; c < box.width; ++c)
                    d[c] = blend(p + c * pBytes, m + c * mBytes, d[c]);
            }
        }
        surface->Unlock(nullptr);
    }
}

void Zu_AviFile::Compose16x16(int32_t x, int32_t y, Surface* surface, int32_t pixelFormat) {
    // The matte pixel weights each channel out of 32, with the 6-bit 5-6-5 green cut to its top 5
    // bits; weights summing to 3 or less keep the target pixel.
    const Channels k = MasksFor(pixelFormat);
    const bool is555 = pixelFormat == 555;
    Compose(x, y, surface, [&](const uint8_t* p8, const uint8_t* m8, uint16_t d) -> uint16_t {
        uint32_t p = p8[0] | (p8[1] << 8), m = m8[0] | (m8[1] << 8);
        int32_t wr = is555 ? (m >> 10) & 31 : m >> 11;
        int32_t wg = is555 ? (m >> 5) & 31 : (m & 0x7E0) >> 6;
        int32_t wb = m & 31;
        if (wr + wg + wb <= 3) return d;
        return static_cast<uint16_t>(Mix(p, d, k.red, wr, 32, 5) | Mix(p, d, k.green, wg, 32, 5) |
                                     Mix(p, d, k.blue, wb, 32, 5));
    });
}

void Zu_AviFile::Compose16x24(int32_t x, int32_t y, Surface* surface, int32_t pixelFormat) {
    const Channels k = MasksFor(pixelFormat);
    Compose(x, y, surface, [&](const uint8_t* p8, const uint8_t* m8, uint16_t d) -> uint16_t {
        uint32_t p = p8[0] | (p8[1] << 8);
        // The matte's bytes, read as signed, weight red, green and blue out of 32. A sum of 12 or
        // less keeps the target; a sum of 84 or more, e.g. 28 each, copies the colour pixel.
        int32_t wr = static_cast<int8_t>(m8[0]), wg = static_cast<int8_t>(m8[1]),
                wb = static_cast<int8_t>(m8[2]);
        uint32_t sum = static_cast<uint32_t>(wr + wg + wb);
        if (sum <= 12) return d;
        if (sum >= 84) return static_cast<uint16_t>(p);
        return static_cast<uint16_t>(Mix(p, d, k.red, wr, 32, 5) | Mix(p, d, k.green, wg, 32, 5) |
                                     Mix(p, d, k.blue, wb, 32, 5));
    });
}

void Zu_AviFile::Compose24x8(int32_t x, int32_t y, Surface* surface, int32_t pixelFormat) {
    const Channels k = MasksFor(pixelFormat);
    Compose(x, y, surface, [&](const uint8_t* p8, const uint8_t* m8, uint16_t d) -> uint16_t {
        uint32_t a = m8[0];
        // The colour pixel is stored blue, green, red and packed to 16 bits. The single matte byte
        // is an alpha out of 256: 0 keeps the target and 255 copies the colour.
        uint16_t p = Pack16(p8[2], p8[1], p8[0], pixelFormat);
        if (a == 0) return d;
        if (a == 255) return p;
        int32_t w = static_cast<int32_t>(a);
        return static_cast<uint16_t>(Mix(p, d, k.red, w, 256, 8) | Mix(p, d, k.green, w, 256, 8) |
                                     Mix(p, d, k.blue, w, 256, 8));
    });
}

void Zu_AviFile::Compose24x24(int32_t x, int32_t y, Surface* surface, int32_t pixelFormat) {
    const Channels k = MasksFor(pixelFormat);
    Compose(x, y, surface, [&](const uint8_t* p8, const uint8_t* m8, uint16_t d) -> uint16_t {
        // The matte bytes weight red, green and blue out of 256. Only an all-zero matte skips the
        // blend, so a weight of 255 still keeps 1/256 of the target.
        if (m8[0] == 0 && m8[1] == 0 && m8[2] == 0) return d;
        uint16_t p = Pack16(p8[2], p8[1], p8[0], pixelFormat);
        return static_cast<uint16_t>(Mix(p, d, k.red, m8[0], 256, 8) | Mix(p, d, k.green, m8[1], 256, 8) |
                                     Mix(p, d, k.blue, m8[2], 256, 8));
    });
}
