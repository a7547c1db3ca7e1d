#pragma once

#include <cstdint>

// The clocks the game reads. Tests take them over with a ManualClock.
namespace platform {

// Milliseconds of a monotonic clock, wrapping at 2^32: only differences are meaningful.
uint32_t timeGetTime();

// timeGetTime's time without the step a manual clock's read takes: for the test seams' own counts.
uint32_t PeekTime();

void Sleep(uint32_t milliseconds);

// Seconds since 1970, as the C runtime's time(NULL).
int64_t time();

struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// The current time of day in UTC.
void GetSystemTime(SYSTEMTIME* out);

// While one exists, every clock above follows it instead of the machine: timeGetTime reads `now`,
// time() and GetSystemTime read epochSeconds plus now / 1000 seconds. Each read of any clock then
// advances `now` by `stepPerRead`, so code that spins on a clock ends without a real wait. Sleep
// still sleeps. One at a time.
class ManualClock {
public:
    explicit ManualClock(uint32_t start = 0, uint32_t stepPerRead = 0, int64_t epochSeconds = 1000000000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // From now on only this thread's reads take the step; other threads read without moving it. A
    // game whose clock follows its frames asks this, so that how often a timer or network thread
    // reads never moves the game's time.
    void StepOnlyOnThisThread();
    void Set(uint32_t now);
    void Advance(uint32_t milliseconds);
    uint32_t Now() const;
};

// While one lives, this thread's reads of a manual clock do not step it. The desktop's events (a
// window's focus and size, the pointer's first place) come only where there is a window, and the
// messages made of them are stamped with the time: they must not move the game's time.
class QuietClockReads {
public:
    QuietClockReads();
    ~QuietClockReads();
    QuietClockReads(const QuietClockReads&) = delete;
    QuietClockReads& operator=(const QuietClockReads&) = delete;
};

// While a ManualClock exists: true, with its time in `now`, without the step a read takes, so a
// reader that only follows the clock leaves every other reader's times as they were.
bool PeekManualClock(uint32_t& now);

// While a ManualClock exists: moves it on and returns true. A loop that waits for a clip to end
// takes one frame's time per pass, so the clip ends after the same passes in every run.
bool AdvanceManualClock(uint32_t milliseconds);

} // namespace platform
