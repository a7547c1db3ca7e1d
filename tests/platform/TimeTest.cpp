#include "platform/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;

namespace {

TEST(Time, RealClockIsMonotonicAndSleepWaits) {
    using Steady = std::chrono::steady_clock;
    const Steady::time_point outerBefore = Steady::now();
    const uint32_t before = timeGetTime();
    Sleep(25);
    const uint32_t after = timeGetTime();
    const auto outer = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - outerBefore);
    EXPECT_GE(static_cast<uint32_t>(after - before), 24u);
    // Counted in milliseconds: never more than the machine's own clock saw around the reads,
    // however long the sleep took.
    EXPECT_LE(static_cast<uint32_t>(after - before), static_cast<uint32_t>(outer.count()) + 1);
    EXPECT_GT(platform::time(), 1600000000);
}

TEST(Time, ManualClockDrivesEveryClockAndWraps) {
    {
        ManualClock clock(0xFFFFFFF0u);
        EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
        clock.Advance(0x20);
        EXPECT_EQ(timeGetTime(), 0x10u); // wraps; differences stay right
        clock.Set(5000);
        EXPECT_EQ(platform::time(), 1000000005);
    }
    {
        ManualClock clock(5000, 7); // every read moves it on
        EXPECT_EQ(timeGetTime(), 5000u);
        EXPECT_EQ(timeGetTime(), 5007u);
        EXPECT_EQ(clock.Now(), 5014u);
    }
    {
        ManualClock clock(61250, 0, 0); // 1970-01-01 00:01:01.250, a Thursday
        SYSTEMTIME t{};
        GetSystemTime(&t);
        EXPECT_EQ(t.wYear, 1970);
        EXPECT_EQ(t.wMonth, 1);
        EXPECT_EQ(t.wDay, 1);
        EXPECT_EQ(t.wDayOfWeek, 4);
        EXPECT_EQ(t.wHour, 0);
        EXPECT_EQ(t.wMinute, 1);
        EXPECT_EQ(t.wSecond, 1);
        EXPECT_EQ(t.wMilliseconds, 250);
    }
    // Back on the machine's clock.
    EXPECT_GT(platform::time(), 1600000000);
}

// A peek sees the manual clock without taking the step of a read, so a reader that only follows
// the clock (a movie) leaves the times every other reader gets as they were.
TEST(Time, PeekingAtTheManualClockTakesNoStep) {
    uint32_t now = 12345;
    {
        ManualClock clock(100, 3);
        EXPECT_TRUE(PeekManualClock(now));
        EXPECT_EQ(now, 100u);
        EXPECT_TRUE(PeekManualClock(now));
        EXPECT_EQ(timeGetTime(), 100u);
        EXPECT_TRUE(PeekManualClock(now));
        EXPECT_EQ(now, 103u);
        EXPECT_EQ(timeGetTime(), 103u);
    }
    now = 12345;
    EXPECT_FALSE(PeekManualClock(now));
    EXPECT_EQ(now, 12345u);
}

// A timer or network thread reads the clock as often as the machine lets it: only the thread that
// made the clock moves it by reading, so the game's time never counts another thread's reads.
TEST(Time, OnlyTheClocksOwnThreadMovesItByReading) {
    ManualClock clock(1000, 5);
    clock.StepOnlyOnThisThread();
    uint32_t seen[3] = {};
    std::thread other([&] {
        for (uint32_t& s : seen)
            s = timeGetTime();
        SYSTEMTIME t{};
        GetSystemTime(&t);
        (void)platform::time();
    });
    other.join();
    EXPECT_EQ(seen[0], 1000u);
    EXPECT_EQ(seen[2], 1000u);
    EXPECT_EQ(clock.Now(), 1000u);
    EXPECT_EQ(timeGetTime(), 1000u);
    EXPECT_EQ(clock.Now(), 1005u);
    EXPECT_TRUE(AdvanceManualClock(33));
    EXPECT_EQ(clock.Now(), 1038u);
}

// The messages made of the desktop's events are stamped with the time: while the owner thread
// handles them, its reads take no step, nested or not, and the steps come back after.
TEST(Time, QuietReadsOfTheOwnerTakeNoStep) {
    ManualClock clock(2000, 4);
    clock.StepOnlyOnThisThread();
    EXPECT_EQ(timeGetTime(), 2000u);
    {
        const QuietClockReads desktop;
        EXPECT_EQ(timeGetTime(), 2004u);
        {
            const QuietClockReads nested;
            SYSTEMTIME t{};
            GetSystemTime(&t);
            (void)platform::time();
        }
        EXPECT_EQ(timeGetTime(), 2004u);
        EXPECT_EQ(PeekTime(), 2004u);
    }
    EXPECT_EQ(timeGetTime(), 2004u);
    EXPECT_EQ(timeGetTime(), 2008u);
}

} // namespace
