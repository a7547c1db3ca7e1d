#pragma once

#include "engine/AviStream.h"
#include "platform/Surface.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class Zu_AviSystem;

// A clip player: a colour stream and an optional companion matte stream, drawn onto a surface. Held
// by value in arrays. It steps on a periodic timer of its own, on the machine's time; in a run whose
// clock follows the frames it follows that clock instead, stepped whenever it is asked about, so a
// movie ends at the same frame of every run.
class Zu_AviFile {
public:
    // Idle timer ticks after which a clip nobody stopped gives up its timer.
    static constexpr uint16_t kIdleTicksToStop = 72;

    Zu_AviFile() = default;
    ~Zu_AviFile();
    Zu_AviFile(const Zu_AviFile&) = delete;
    Zu_AviFile& operator=(const Zu_AviFile&) = delete;

    int Open(int32_t x, int32_t y, const char* colourFile, const char* companionFile, Zu_AviSystem* system,
             uint32_t colourMode, uint32_t companionMode, uint16_t anchorX, uint16_t anchorY);
    void Play(int32_t x, int32_t y);
    void SetPosition(int32_t x, int32_t y);
    void SetVolume(int32_t volume);
    void Stop();
    void Close();
    uint8_t GetProgress(int32_t* percent);
    bool HasNewFrame();
    int DrawFrame(int32_t viewX, int32_t viewY, platform::Surface* surface, int32_t pixelFormat);
    static int InfoMessage(const char* text);
    // Streams of closed clips are kept open for the next clip of the same file, so a skill's movie
    // shown again opens nothing; this closes them all.
    static void ReleaseKeptStreams();
    // Opens a clip's streams ahead of its first showing and keeps them as a closed clip's are, so
    // the clip that shows them first opens nothing: `copies` of each, for as many clips of the file
    // shown at once. False when the colour file does not open.
    static bool Prepare(const char* colourFile, const char* companionFile, Zu_AviSystem* system,
                        uint32_t colourMode, uint32_t companionMode, int copies);
    static void TimerProc(uint32_t timerId, uint32_t message, uintptr_t user, uintptr_t, uintptr_t);

    // The blends; the streams' frame buffers are read under their frame locks, colour first.
    void Compose16x16(int32_t x, int32_t y, platform::Surface* surface, int32_t pixelFormat);
    void Compose16x24(int32_t x, int32_t y, platform::Surface* surface, int32_t pixelFormat);
    void Compose24x8(int32_t x, int32_t y, platform::Surface* surface, int32_t pixelFormat);
    void Compose24x24(int32_t x, int32_t y, platform::Surface* surface, int32_t pixelFormat);

    bool HasColourStream() const { return colour != nullptr; }
    bool TimerRunning() const { return timerId.load() != -1; }

    // A clip that keeps the machine's time even in a run whose clock follows the frames, until it
    // is closed. The modal movies no longer need it: their loop moves that clock a frame a pass.
    bool wallClock = false;

    int32_t volume = 0;
    std::atomic<uint8_t> busy{0};
    uint16_t anchorX = 0;
    uint16_t anchorY = 0;
    int32_t positionX = 0;
    int32_t positionY = 0;
    std::atomic<int32_t> timerId{-1};
    int32_t lastDrawnFrame = -1;
    // The clip plays on the run's frame clock rather than on its timer.
    bool followsFrameClock = false;
    std::atomic<uint16_t> idleTicks{0};
    Zu_AviStream* colour = nullptr;
    Zu_AviStream* companion = nullptr;

private:
    // The files the streams were opened from, with their modes: what they are kept under.
    static constexpr size_t kNameBytes = 128;
    char colourName_[kNameBytes] = {};
    char companionName_[kNameBytes] = {};
    uint32_t colourMode_ = 0, companionMode_ = 0;
    Zu_AviSystem* system_ = nullptr;
    // Guards the timer id, the streams and starting, stepping and stopping them, so a timer
    // callback and the main thread never work on a clip at once.
    std::recursive_mutex lock_;
    // The frame clock's time at Play and the frames stepped since.
    uint32_t clockStart_ = 0;
    uint32_t clockSteps_ = 0;
    // Steps the streams up to the frame clock's time.
    void FollowClock();
    void StopStreams();
    template <class Blend>
    void Compose(int32_t x, int32_t y, platform::Surface* surface, Blend blend);
};
