/*
 * Returns the shared message queue to its empty state, under its lock, between tests.
 */
#include "tests/support/seams/MessageQueueSeams.h"

#include "platform/MessageQueue.h"

namespace platform {

void ResetMessageQueue() {
    MessageQueue& q = TheQueue();
    std::lock_guard guard(q.lock);
    q.messages.clear();
    q.quitPending = false;
    q.quitCode = 0;
    q.procs.clear();
    // Every held key is released.
    for (auto& k : q.keysTaken)
        k = false;
}

} // namespace platform
