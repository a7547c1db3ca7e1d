#pragma once

namespace platform {

// While set, timeSetEvent fails with 0.
void SetTimerCreationFailsForTests(bool fails);

} // namespace platform
