/*
 * Sets the shared flag that makes music init fail.
 */
#include "tests/support/seams/MusicSeams.h"

#include "platform/MusicFaults.h"

namespace platform::gaudio {

void SetMusicInitFailsForTests(bool fails) {
    MusicInitFails() = fails;
}

} // namespace platform::gaudio
