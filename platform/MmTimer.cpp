#include "platform/MmTimer.h"

#include "platform/TimerFaults.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A thread of the pool and the timer it runs, if any. A timer that ends (killed, or a one-shot
// that fired) leaves its thread waiting for the next one, so starting a timer in the middle of a
// battle makes no thread and asks the heap for nothing.
struct Timer {
    uint32_t id = 0; // 0 while the thread waits for a timer
    std::chrono::milliseconds period{1};
    bool periodic = false;
    bool cancelled = false;
    LPTIMECALLBACK callback = nullptr;
    uintptr_t user = 0;
    std::condition_variable wake;
    std::thread thread;
};

// Every timer's state is under the one lock; callbacks run outside it. The table is never
// destroyed: an object that dies at exit may still kill its timer after the statics are gone, and
// the pool's threads wait on it to the end.
struct TimerTable {
    std::mutex mutex;
    std::vector<std::unique_ptr<Timer>> timers;
    uint32_t nextId = 1;
};
TimerTable& Table() {
    static TimerTable* table = new TimerTable;
    return *table;
}

void Run(Timer* timer) {
    using Clock = std::chrono::steady_clock;
    TimerTable& t = Table();
    std::unique_lock lock(t.mutex);
    for (;;) {
        timer->wake.wait(lock, [&] { return timer->id != 0; });
        const uint32_t id = timer->id;
        auto due = Clock::now() + timer->period;
        while (!timer->cancelled) {
            if (timer->wake.wait_until(lock, due, [&] { return timer->cancelled; })) break;
            const LPTIMECALLBACK callback = timer->callback;
            const uintptr_t user = timer->user;
            lock.unlock();
            callback(id, 0, user, 0, 0);
            lock.lock();
            if (!timer->periodic) break;
            // Late ticks are dropped so callbacks never pile up behind a slow one.
            auto now = Clock::now();
            due += timer->period;
            if (due < now) due = now + timer->period;
        }
        // Over: its id is no longer known, and a killer waiting for it goes on.
        timer->id = 0;
        timer->cancelled = false;
        timer->wake.notify_all();
    }
}

// Under the table's lock.
Timer* AddThread(TimerTable& t) {
    t.timers.push_back(std::make_unique<Timer>());
    Timer* timer = t.timers.back().get();
    // It waits for the lock, then for a timer.
    timer->thread = std::thread(Run, timer);
    return timer;
}

Timer* Find(TimerTable& t, uint32_t id) {
    for (auto& timer : t.timers)
        if (timer->id == id) return timer.get();
    return nullptr;
}

} // namespace

void ReserveTimerThreads(int idle) {
    TimerTable& t = Table();
    std::lock_guard table(t.mutex);
    int waiting = 0;
    for (auto& timer : t.timers)
        waiting += timer->id == 0 ? 1 : 0;
    for (; waiting < idle; ++waiting)
        AddThread(t);
}

MMRESULT timeSetEvent(uint32_t delayMs, uint32_t, LPTIMECALLBACK callback, uintptr_t user, uint32_t flags) {
    if (!callback || TimerCreationFails()) return 0;
    TimerTable& t = Table();
    std::lock_guard table(t.mutex);
    Timer* timer = nullptr;
    for (auto& waiting : t.timers)
        if (waiting->id == 0) {
            timer = waiting.get();
            break;
        }
    if (!timer) timer = AddThread(t);
    uint32_t id;
    do {
        id = t.nextId++;
    } while (id == 0 || Find(t, id));
    timer->period = std::chrono::milliseconds(delayMs ? delayMs : 1);
    timer->periodic = (flags & TIME_PERIODIC) != 0;
    timer->callback = callback;
    timer->user = user;
    timer->cancelled = false;
    timer->id = id;
    timer->wake.notify_all();
    return id;
}

MMRESULT timeKillEvent(MMRESULT timerId) {
    TimerTable& t = Table();
    std::unique_lock table(t.mutex);
    Timer* timer = timerId != 0 ? Find(t, timerId) : nullptr;
    if (!timer || timer->cancelled) return MMSYSERR_INVALPARAM;
    timer->cancelled = true;
    timer->wake.notify_all();
    // Inside its own callback: the timer ends when the callback returns.
    if (timer->thread.get_id() == std::this_thread::get_id()) return TIMERR_NOERROR;
    timer->wake.wait(table, [&] { return timer->id != timerId; });
    return TIMERR_NOERROR;
}

std::atomic<bool>& TimerCreationFails() {
    static std::atomic<bool> fails{false};
    return fails;
}

} // namespace platform
