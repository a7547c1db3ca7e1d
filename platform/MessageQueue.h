#pragma once

#include "platform/Messages.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

// The thread's message queue behind platform/Messages.h: the waiting messages, the quit request
// and the window procedures.
namespace platform {

struct MessageQueue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<MSG> messages;
    bool quitPending = false;
    int quitCode = 0;
    std::unordered_map<HWND, WNDPROC> procs;
    // The keys held as of the key messages taken so far: a key handler asks about Ctrl or Shift
    // as they stood when its key was pressed, though the desktop may have sent their release
    // already, behind the key in the queue.
    std::array<std::atomic<bool>, 256> keysTaken{};
};
MessageQueue& TheQueue();
// Whether the key was held as of the key messages taken so far.
bool KeyHeldAsTaken(int virtualKey);

} // namespace platform
