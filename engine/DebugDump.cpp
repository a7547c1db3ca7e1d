/*
 * Keeps a global table of integers that DebugDump writes to debug.txt as comma-separated text,
 * with DebugLineBreak entries as line ends. Alongside it sit empty hook functions and DebugWait, a
 * busy wait.
 */
#include "engine/DebugDump.h"

#include "platform/Files.h"
#include "platform/Time.h"

#include <string>

int32_t DebugTable[DebugTableCapacity];
int32_t DebugTableCount = 0;

void DebugHookInt(int32_t) {}
void DebugHookVoid() {}
void DebugHookVoid2() {}
void DebugHookVoid3() {}
void DebugHookVoid4() {}

void DebugDump() {
    // The count is clamped to [0, capacity], so a stray count never reads outside DebugTable.
    const int32_t count = DebugTableCount < 0                    ? 0
                          : DebugTableCount > DebugTableCapacity ? DebugTableCapacity
                                                                 : DebugTableCount;
    // A text file (line ends CR LF), replacing the last dump whole or not at all.
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        // For instance, {5, 7, DebugLineBreak} gives "5,7,\r\n".
        if (DebugTable[i] == DebugLineBreak) {
            text += "\r\n";
        } else {
            text += std::to_string(DebugTable[i]);
            text += ',';
        }
    }
    platform::WriteFileAtomic("debug.txt", text.data(), text.size());
}

namespace {
int32_t MillisecondsOfMinute() {
    platform::SYSTEMTIME now;
    platform::GetSystemTime(&now);
    return now.wSecond * 1000 + now.wMilliseconds;
}
} // namespace

void DebugWait(uint32_t milliseconds) {
    int32_t start = MillisecondsOfMinute();
    for (;;) {
        const int32_t now = MillisecondsOfMinute();
        // The clock covers one minute only. When it wraps (start 59900, now 100), start restarts
        // at now, and the time before the wrap is not counted.
        if (now < start) start = now;
        if (static_cast<uint32_t>(now - start) >= milliseconds) return;
    }
}
