#include "net/lobby/RoomSeed.h"

#include "Program/Autoplay.h"
#include "platform/CRand.h"

#include <chrono>
#include <random>

namespace {

// The runtime generator starts alike in every process, so on its own every fresh game would open
// its first room, and generate its first map, from the same seed. A word drawn once per process
// sets them apart.
uint32_t ProcessWord() {
    static const uint32_t word = [] {
        try {
            std::random_device device;
            return uint32_t(device());
        } catch (...) {
            return uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        }
    }();
    return word;
}

// KARDOL_SEED gives the run's rooms a generator of their own, seeded with it: the front end draws
// from the shared generator as often as its clock has it do, and that count must not move the
// rooms a seeded run opens.
uint32_t PinnedRoomSeed(uint32_t pinned) {
    static uint32_t state = pinned;
    state = state * 214013u + 2531011u;
    return ((state >> 16) & 0x7FFFu) % 12387u;
}

} // namespace

uint32_t NewRoomSeed() {
    // Drawn either way, so that the shared generator goes on as it does without the pin.
    const uint32_t drawn = uint32_t(platform::rand());
    uint32_t pinned = 0;
    if (AutoplayPinnedSeed(pinned)) return PinnedRoomSeed(pinned);
    return (drawn + ProcessWord()) % 12387u;
}
