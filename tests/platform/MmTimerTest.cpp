/*
 * Tests timeSetEvent and timeKillEvent with periodic and one-shot timers. The user value given at
 * creation is a pointer to a Probe or ThreadProbe, which the callback updates through atomics or a
 * mutex. Waits are bounded at two seconds. The tests check that calls of one timer never overlap.
 * They also check that a kill stops further calls, that it waits for a running callback when made
 * from another thread, and that it returns when made inside the callback. A killed or spent id is
 * refused. A seam forces creation to fail, and ReserveTimerThreads creates threads ahead that
 * later timers run on.
 */
#include "platform/MmTimer.h"
#include "support/WaitFor.h"
#include "tests/support/seams/TimerSeams.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Written by the timer's thread and read by the test thread, hence the atomics.
struct Probe {
    std::atomic<int> calls{0};
    // Number of callbacks running right now for this probe; above 1 only when calls overlap.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    // Call number at which the callback kills its own timer; 0 means never.
    std::atomic<uint32_t> selfKillAt{0};
    // Stays -1 until the self-kill has run, then holds what timeKillEvent returned.
    std::atomic<int> killResult{-1};
    // Sleep taken inside every call, to make callbacks slower than the period.
    std::chrono::milliseconds work{0};
};

void Callback(uint32_t id, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    auto* p = reinterpret_cast<Probe*>(user);
    // fetch_add returns the count from before this entry, so a nonzero value means another call of
    // the same timer is still running.
    if (p->inside.fetch_add(1) != 0) p->overlaps++;
    int n = ++p->calls;
    if (p->work.count()) std::this_thread::sleep_for(p->work);
    // The call number is compared after the increment, so selfKillAt = 3 kills during the third
    // call.
    if (p->selfKillAt && n == static_cast<int>(p->selfKillAt)) p->killResult = timeKillEvent(id);
    p->inside--;
}

template <class Pred>
bool WaitFor(Pred pred) {
    // The bound keeps a stuck timer from hanging the whole test run.
    return testsupport::WaitFor(pred, 2000ms);
}

} // namespace

TEST(MmTimerTest, PeriodicTicksUntilKilledAndKillTwiceFails) {
    Probe p;
    MMRESULT id = timeSetEvent(2, 0, Callback, reinterpret_cast<uintptr_t>(&p), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return p.calls >= 5; }));
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    // After the kill returns no new call may start, so the count 20 ms later must equal the one
    // taken here.
    int after = p.calls;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(p.calls, after);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MmTimerTest, OneShotFiresOnceAndThenIsGone) {
    Probe p;
    MMRESULT id = timeSetEvent(1, 0, Callback, reinterpret_cast<uintptr_t>(&p), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return p.calls == 1; }));
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(p.calls, 1);
    // The test waits until the spent one-shot id is refused, instead of expecting that at once.
    ASSERT_TRUE(WaitFor([&] { return timeKillEvent(id) == MMSYSERR_INVALPARAM; }));
}

TEST(MmTimerTest, SlowCallbacksNeverOverlap) {
    Probe p;
    // A 5 ms sleep on a 1 ms period means ticks come due while a call runs; overlaps stays 0 only
    // if those ticks are not run beside it.
    p.work = 5ms;
    MMRESULT id = timeSetEvent(1, 0, Callback, reinterpret_cast<uintptr_t>(&p), TIME_PERIODIC);
    ASSERT_TRUE(WaitFor([&] { return p.calls >= 6; }));
    timeKillEvent(id);
    EXPECT_EQ(p.overlaps, 0);
}

TEST(MmTimerTest, KillFromInsideOwnCallbackReturnsAndStopsTicks) {
    Probe p;
    p.selfKillAt = 3;
    MMRESULT id = timeSetEvent(1, 0, Callback, reinterpret_cast<uintptr_t>(&p), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return p.killResult != -1; }));
    EXPECT_EQ(p.killResult, static_cast<int>(TIMERR_NOERROR));
    std::this_thread::sleep_for(20ms);
    // The kill made inside the third call ends the timer, so no fourth call happens.
    EXPECT_EQ(p.calls, 3);
}

TEST(MmTimerTest, KillFromOtherThreadWaitsForRunningCallback) {
    for (int round = 0; round < 20; ++round) {
        Probe p;
        p.work = 3ms;
        MMRESULT id = timeSetEvent(1, 0, Callback, reinterpret_cast<uintptr_t>(&p), TIME_PERIODIC);
        ASSERT_TRUE(WaitFor([&] { return p.calls >= 1; }));
        // If the kill returned while a 3 ms callback was still running, inside would be nonzero.
        // Twenty rounds give that race many chances to show.
        timeKillEvent(id);
        EXPECT_EQ(p.inside, 0) << "round " << round;
    }
}

TEST(MmTimerTest, CreationFailureGivesZero) {
    SetTimerCreationFailsForTests(true);
    Probe p;
    EXPECT_EQ(timeSetEvent(5, 0, Callback, reinterpret_cast<uintptr_t>(&p), TIME_PERIODIC), 0u);
    SetTimerCreationFailsForTests(false);
    // A null callback is refused with 0 as well.
    EXPECT_EQ(timeSetEvent(5, 0, nullptr, 0, TIME_PERIODIC), 0u);
}

namespace {

// On Linux each entry under /proc/self/task is one thread of this process.
int ThreadsOfProcess() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

struct ThreadProbe {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> calls{0};
};

void RecordThread(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    auto* p = reinterpret_cast<ThreadProbe*>(user);
    {
        std::lock_guard lock(p->mutex);
        p->threads.insert(std::this_thread::get_id());
    }
    ++p->calls;
}

} // namespace

// Threads made ahead wait for timers: starting as many timers as were reserved makes no thread,
// and timers started after those were killed run on the same threads again.
TEST(MmTimerTest, ReservedThreadsRunLaterTimersAndAreGivenBack) {
    constexpr int kTimers = 4;
    // The threads are counted after the reservation, so the timers started below must add no
    // thread.
    ReserveTimerThreads(kTimers);
    const int before = ThreadsOfProcess();
    std::set<std::thread::id> first;
    for (int round = 0; round < 2; ++round) {
        ThreadProbe probes[kTimers];
        MMRESULT ids[kTimers];
        for (int i = 0; i < kTimers; ++i) {
            ids[i] = timeSetEvent(1, 0, RecordThread, reinterpret_cast<uintptr_t>(&probes[i]), TIME_PERIODIC);
            ASSERT_NE(ids[i], 0u);
        }
        for (ThreadProbe& p : probes)
            ASSERT_TRUE(WaitFor([&] { return p.calls >= 2; }));
        EXPECT_EQ(ThreadsOfProcess(), before) << "round " << round;
        for (MMRESULT id : ids)
            EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
        // One thread a timer, each its own.
        std::set<std::thread::id> used;
        for (ThreadProbe& p : probes) {
            // Read after the kills, when no callback can still be inserting into the set.
            EXPECT_EQ(p.threads.size(), 1u);
            used.insert(p.threads.begin(), p.threads.end());
        }
        EXPECT_EQ(used.size(), size_t(kTimers));
        if (round == 0)
            first = used;
        else
            EXPECT_EQ(used, first) << "the later timers ran on other threads";
    }
}
