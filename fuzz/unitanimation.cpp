// Feeds arbitrary bytes (after a byte that picks ".anm" or ".act") to the check that a unit
// animation file holds every entry its count promises.
#include "stagefiles/StagePlayChecks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    UnitAnimationWhole({data + 1, size - 1}, (data[0] & 1) != 0);
    return 0;
}
