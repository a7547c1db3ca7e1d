/*
 * Packs a troop into a fixed-size short unit record and back. Bytes 0–3 hold the types, state and
 * decision phase; 4–19 the drawn rectangle as four little-endian 32-bit words; 20 and 21 the owner
 * and home city; 24–47 the goal, pixel position and two percents; and 48 on the eleven frame
 * bytes. Unpacking reads the same offsets and narrows the words back to the troop's smaller
 * fields.
 */
#include "stagefiles/StageWriter.h"
#include "stagefiles/UnitRecord.h"
#include "troops/Troop.h"

#include <array>

namespace {

// Bytes 22 and 23 are never written and stay zero from the buffer's initializer.
constexpr uint32_t kRect = 4, kOwner = 20, kHomeCity = 21, kPlaces = 24, kFrames = 48;

// The eleven animation bytes, in the unit record's order; the last is a record byte.
template <typename T>
auto FrameFields(T& t) {
    // With T as a const Troop this gives pointers to const for the write; with a Troop, writable
    // pointers for the unpack, so both use one order.
    return std::array{&t.frameCount,  &t.currentFrame,      &t.firstFrame,     &t.lastFrame,
                      &t.frameDelay,  &t.frameDelayCounter, &t.stepDelay,      &t.stepDelayCounter,
                      &t.derivedFlag, &t.moveDirection,     &t.recordBytes[12]};
}

// Low byte first: the value 0x01020304 lands as 04 03 02 01 from b[at].
void Put32(uint8_t* b, uint32_t at, int32_t v) {
    const auto u = uint32_t(v);
    for (uint32_t i = 0; i < 4; ++i)
        b[at + i] = uint8_t(u >> (8 * i));
}

int32_t Get32(const uint8_t* b, uint32_t at) {
    uint32_t u = 0;
    for (uint32_t i = 0; i < 4; ++i)
        u |= uint32_t(b[at + i]) << (8 * i);
    return int32_t(u);
}

} // namespace

void WriteShortUnitRecord(StageWriter& out, const Troop& t) {
    uint8_t b[kShortUnitRecordSize] = {};
    b[0] = uint8_t(t.currentType);
    b[1] = uint8_t(t.baseType);
    b[2] = t.state;
    b[3] = uint8_t(t.decisionPhase);
    for (uint32_t i = 0; i < 4; ++i)
        Put32(b, kRect + 4 * i, t.drawnRect[i]);
    b[kOwner] = uint8_t(t.owner);
    b[kHomeCity] = uint8_t(t.homeCity);
    const int32_t places[6] = {t.goalX, t.goalY, t.pixelX, t.pixelY, t.percent[0], t.percent[1]};
    for (uint32_t i = 0; i < 6; ++i)
        Put32(b, kPlaces + 4 * i, places[i]);
    const auto frames = FrameFields(t);
    for (uint32_t i = 0; i < frames.size(); ++i)
        b[kFrames + i] = *frames[i];
    out.Bytes(b, sizeof b);
}

void UnpackShortUnitRecord(const uint8_t* b, Troop& t) {
    t.currentType = b[0];
    t.baseType = b[1];
    t.state = b[2];
    t.decisionPhase = int8_t(b[3]);
    for (uint32_t i = 0; i < 4; ++i)
        t.drawnRect[i] = int16_t(Get32(b, kRect + 4 * i));
    t.owner = int8_t(b[kOwner]);
    t.homeCity = b[kHomeCity];
    t.goalX = int16_t(Get32(b, kPlaces));
    t.goalY = int16_t(Get32(b, kPlaces + 4));
    // The troop's position is set from the saved pixel position as well.
    t.pixelX = t.posX = int16_t(Get32(b, kPlaces + 8));
    t.pixelY = t.posY = int16_t(Get32(b, kPlaces + 12));
    t.percent[0] = uint16_t(Get32(b, kPlaces + 16));
    t.percent[1] = uint16_t(Get32(b, kPlaces + 20));
    const auto frames = FrameFields(t);
    for (uint32_t i = 0; i < frames.size(); ++i)
        *frames[i] = b[kFrames + i];
}
