/*
 * Supplies the game's clocks, which read either the machine or a manual clock shared by all
 * threads through atomics. A ManualClock sets the start, step and epoch, then turns manual mode
 * on. timeGetTime, time and GetSystemTime then derive their values from manualNow, and each read
 * advances it through ReadManual. A per-thread QuietClockReads count, or a single owning thread
 * chosen through StepOnlyOnThisThread, limits which reads advance the clock.
 */
#include "platform/Time.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {

std::atomic<bool> manual{false};
std::atomic<uint32_t> manualNow{0};
std::atomic<uint32_t> manualStep{0};
std::atomic<int64_t> manualEpoch{0};
std::atomic<bool> manualOwned{false};
std::atomic<std::thread::id> manualOwner{};
// This is counted per thread, so nested QuietClockReads objects stack and do not affect other
// threads.
thread_local int quietReads = 0;

// The manual time of this read, then the step. Only the thread that made the clock takes the
// step: a timer or network thread reads it as often as the machine lets it, and that count must
// not move the game's time.
uint32_t ReadManual() {
    if (quietReads > 0) return manualNow.load();
    if (manualOwned.load() && std::this_thread::get_id() != manualOwner.load()) return manualNow.load();
    // fetch_add returns the value from before the step. With start 100 and step 16, successive
    // reads give 100, 116, 132.
    return manualNow.fetch_add(manualStep.load());
}

} // namespace

uint32_t timeGetTime() {
    if (manual.load()) return ReadManual();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

uint32_t PeekTime() {
    // Reads manualNow without stepping it. Falling back to timeGetTime is safe here only because
    // manual mode is off.
    if (manual.load()) return manualNow.load();
    return timeGetTime();
}

void Sleep(uint32_t milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t time() {
    // One read, and so one step, supplies the seconds.
    if (manual.load()) return manualEpoch.load() + ReadManual() / 1000;
    return static_cast<int64_t>(std::time(nullptr));
}

void GetSystemTime(SYSTEMTIME* out) {
    if (!out) return;
    int64_t seconds;
    uint32_t millis;
    if (manual.load()) {
        const uint32_t now = ReadManual();
        seconds = manualEpoch.load() + now / 1000;
        millis = now % 1000;
    } else {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        seconds = ms / 1000;
        millis = static_cast<uint32_t>(ms % 1000);
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    ::gmtime_r(&t, &parts);
    out->wYear = static_cast<uint16_t>(parts.tm_year + 1900);
    out->wMonth = static_cast<uint16_t>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    out->wDay = static_cast<uint16_t>(parts.tm_mday);
    out->wHour = static_cast<uint16_t>(parts.tm_hour);
    out->wMinute = static_cast<uint16_t>(parts.tm_min);
    out->wSecond = static_cast<uint16_t>(parts.tm_sec);
    out->wMilliseconds = static_cast<uint16_t>(millis);
}

QuietClockReads::QuietClockReads() {
    ++quietReads;
}
QuietClockReads::~QuietClockReads() {
    --quietReads;
}

// The values are stored before manual is set, so a reader that sees manual mode also sees this
// clock's values. The owner restriction of any earlier clock is dropped.
ManualClock::ManualClock(uint32_t start, uint32_t stepPerRead, int64_t epochSeconds) {
    manualNow.store(start);
    manualStep.store(stepPerRead);
    manualEpoch.store(epochSeconds);
    manualOwned.store(false);
    manual.store(true);
}

ManualClock::~ManualClock() {
    // Only the mode is switched off; the stored values stay until the next ManualClock sets them.
    manual.store(false);
}

void ManualClock::StepOnlyOnThisThread() {
    manualOwner.store(std::this_thread::get_id());
    manualOwned.store(true);
}

void ManualClock::Set(uint32_t now) {
    manualNow.store(now);
}
void ManualClock::Advance(uint32_t milliseconds) {
    manualNow.fetch_add(milliseconds);
}
uint32_t ManualClock::Now() const {
    return manualNow.load();
}

bool PeekManualClock(uint32_t& now) {
    if (!manual.load()) return false;
    now = manualNow.load();
    return true;
}

bool AdvanceManualClock(uint32_t milliseconds) {
    if (!manual.load()) return false;
    manualNow.fetch_add(milliseconds);
    return true;
}

} // namespace platform
