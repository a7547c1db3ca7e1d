#pragma once

#include "platform/Messages.h"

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
};
MessageQueue& TheQueue();

} // namespace platform
