#include "net/lobby/RoomSeed.h"

#include "Program/Autoplay.h"
#include "platform/CRand.h"

#include <chrono>
#include <random>

namespace {

// The runtime generator starts alike in every process, so on its own every fresh game would open
// its first room, and generate its first map, from the same seed. A word drawn once per process
// sets them apart. KARDOL_SEED pins that word, so that a seeded run opens the rooms it opened
// before (with 0, the seeds of the runtime generator alone).
uint32_t ProcessWord() {
    static const uint32_t word = [] {
        uint32_t pinned = 0;
        if (AutoplayPinnedSeed(pinned)) return pinned;
        try {
            std::random_device device;
            return uint32_t(device());
        } catch (...) {
            return uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        }
    }();
    return word;
}

} // namespace

uint32_t NewRoomSeed() {
    return (uint32_t(platform::rand()) + ProcessWord()) % 12387u;
}
