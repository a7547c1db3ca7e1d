/*
 * Queues answers for headless message boxes and drains the record of shown ones, both under the
 * shared lock.
 */
#include "tests/support/seams/MessageBoxSeams.h"

#include <utility>

namespace platform {

void QueueMessageBoxAnswer(int answer) {
    std::lock_guard lock(MessageBoxes().lock);
    MessageBoxes().answers.push_back(answer);
}

std::vector<ShownMessageBox> TakeShownMessageBoxes() {
    std::lock_guard lock(MessageBoxes().lock);
    // std::exchange returns the list and leaves it empty.
    return std::exchange(MessageBoxes().shown, {});
}

} // namespace platform
