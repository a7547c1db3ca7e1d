#pragma once

namespace platform::gaudio {

// While set, init fails as it does without a music device.
void SetMusicInitFailsForTests(bool fails);

} // namespace platform::gaudio
