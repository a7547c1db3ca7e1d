/*
 * Sets the shared flag that makes timer creation fail.
 */
#include "tests/support/seams/TimerSeams.h"

#include "platform/TimerFaults.h"

namespace platform {

void SetTimerCreationFailsForTests(bool fails) {
    TimerCreationFails() = fails;
}

} // namespace platform
