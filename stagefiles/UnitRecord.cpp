/*
 * Turns a troop into what a stage file stores for it: a fixed-size unit record, a fixed-size order
 * record, and its path and route nodes, and turns these back into a troop. PackUnitRecord writes
 * all three in one go and puts the two node counts inside the unit record. A reader must take the
 * record and pass it to UnpackUnitRecord, then pass the order bytes to UnpackOrderRecord, then
 * call ReadUnitNodes with the counts read from the record. Every field is little-endian at a fixed
 * offset, and packing and unpacking share the offset tables here, so an offset changed for one
 * side changes for both.
 */
#include "stagefiles/UnitRecord.h"

#include "records/City.h"
#include "records/SubCastle.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "troops/SoldierTypeColumns.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/RouteGraph.h"
#include "world/UnitPath.h"

#include <bit>
#include <cstring>

namespace {

using U = UnitRecordLayout;

// Little-endian fields of a fixed record held in memory.
struct Record {
    uint8_t* b;
    void put8(uint32_t at, uint32_t v) const { b[at] = uint8_t(v); }
    void put16(uint32_t at, uint32_t v) const {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    }
    // The low half goes first: 0x12345678 is stored as the bytes 78 56 34 12.
    void put32(uint32_t at, uint32_t v) const {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    }
};
struct ConstRecord {
    const uint8_t* b;
    uint8_t u8(uint32_t at) const { return b[at]; }
    int8_t i8(uint32_t at) const { return int8_t(b[at]); }
    int16_t i16(uint32_t at) const { return int16_t(uint16_t(b[at] | b[at + 1] << 8)); }
    uint16_t u16(uint32_t at) const { return uint16_t(b[at] | b[at + 1] << 8); }
    uint32_t u32(uint32_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    int32_t i32(uint32_t at) const { return int32_t(u32(at)); }
};

// Where the record carries each timed status: its bit, the bytes of its first and second amount
// and the half-word of its timer (-1: not carried). The attack-speed, agility and sleep states
// have no place in the record.
struct StatusSlot {
    uint32_t bit;
    int16_t first, second, timer;
};
// Packing and unpacking walk this table in the same order. The effect a slot feeds is picked by
// its bit's position, so bit 0x20 reads and writes statusEffects[5].
constexpr StatusSlot kStatusSlots[13] = {
    {0x1, 202, -1, 204},     {0x2, 206, -1, 208},    {0x4, 309, -1, 310},     {0x8, 312, -1, 314},
    {0x20, 210, 211, 212},   {0x40, 214, 215, 216},  {0x80, 218, 219, 220},   {0x100, 222, 223, 224},
    {0x400, 226, -1, 228},   {0x1000, 230, -1, 232}, {0x20000, 234, -1, 236}, {0x40000, 238, 239, -1},
    {0x10000, 240, -1, 242},
};
// A status the record cannot time would never run out once read back: it is left out of the
// stored bits. 0x200 adds nothing the officer's stored values would keep; the raises of 0x800
// have no place either, and the officer is written without them (`WriteUnit`).
constexpr uint32_t kUntimedInRecord = 0x200 | kRaiseLeftOutOfRecord;

// Each bit passed here is a single bit, so its count of trailing zeros is the effect index:
// 0x10000 gives 16.
Troop::StatusEffect& EffectOf(Troop& t, uint32_t bit) {
    return t.statusEffects[std::countr_zero(bit)];
}
const Troop::StatusEffect& EffectOf(const Troop& t, uint32_t bit) {
    return t.statusEffects[std::countr_zero(bit)];
}

// Where the record keeps the decision bytes and words the troop carries for it.
constexpr uint32_t kByteSlots[13] = {96, 254, 294, 316, 324, 325, 348, 349, 351, 359, 360, 361, 142};
// Entry i of each table is the file offset of recordBytes[i] or recordHalves[i]; reordering the
// entries moves those values to other places in the file.
constexpr uint32_t kHalfSlots[9] = {98, 182, 196, 252, 318, 320, 322, 326, 328};
constexpr uint32_t kWordSlot = 248;

// The eleven animation bytes at 132; the last one is a record byte (slot 12 above).
constexpr uint32_t kFrameBytes = 132;

// The order record's named fields; every other byte is reserved.
constexpr uint32_t kOrderNamed[] = {0,  1,  2,  3,  4,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                    20, 22, 23, 24, 25, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};

// Only a troop at action 6 that has a target object can get its word changed. A word with a high
// half that aims at a kind-4 sub-castle gains the 0x0F000000 bits, which UnpackUnitRecord reads to
// choose kind 4 over kind 5. Traced: 0x00010007 aimed at such a sub-castle of city 7 is stored as
// 0x0F010007 and read back as 0x00010007, with that sub-castle as the target.
uint32_t TargetWordForFile(const Troop& t) {
    if (!t.targetObject || t.actionCode != 6) return t.targetWord;
    uint32_t word = t.targetWord;
    // The cast gives null for a target that is not a SubCastle, and the word is then stored as it
    // is.
    const auto* place = dynamic_cast<const SubCastle*>(t.targetObject);
    if ((word >> 16) != 0 && place && place->Kind() == 4) word |= 0x0F000000;
    return word;
}

} // namespace

void PackUnitRecord(StageWriter& out, const Troop& t) {
    // The buffer starts zeroed, so every offset that is not written is stored as 0, including the
    // target pairs of a troop without targets.
    uint8_t bytes[U::kSize] = {};
    const Record r{bytes};
    r.put8(0, t.outOfPlay);
    // A saved game keeps which troops lead a unit: a recruit, an escort or a gate guard does not,
    // whichever way it is stored.
    const bool saved = CurrentStageLoadMode() == StageLoadMode::Restore;
    // Outside a restore both flags stay clear, so UnitRecordKeepsLedUnit on this record is false
    // whatever the troop's ledUnit holds.
    const uint8_t led = saved ? uint8_t(U::kLedUnitKept | (t.ledUnit ? U::kLedUnit : 0)) : 0;
    r.put8(U::kWaitingInside, uint8_t((t.hidden ? 1 : 0) | (t.inCity ? 2 : 0) | led));
    r.put16(U::kCellX, uint16_t(t.cellX));
    r.put16(U::kCellY, uint16_t(t.cellY));
    r.put8(U::kSelected, t.selected);
    r.put8(7, uint8_t(t.hotKeyGroup));
    r.put8(10, t.animationDirection);
    r.put8(11, t.facing);
    r.put8(13, t.hitNotice);
    r.put16(18, uint16_t(t.orderWait));
    r.put8(U::kDrawingMode, t.drawingMode);
    r.put8(26, t.formationBonus);
    // The troop target fills the first cell pair and serial, and a target object that is a troop
    // fills the second. A city target leaves both zero and is carried only in the target word.
    if (const Troop* target = t.targetTroop) {
        r.put16(U::kTargetCells, uint16_t(target->cellX));
        r.put16(U::kTargetCells + 2, uint16_t(target->cellY));
        r.put32(U::kTargetSerials, target->UnitId());
    }
    if (const auto* object = dynamic_cast<const Troop*>(t.targetObject)) {
        r.put16(U::kTargetCells + 4, uint16_t(object->cellX));
        r.put16(U::kTargetCells + 6, uint16_t(object->cellY));
        r.put32(U::kTargetSerials + 4, object->UnitId());
    }
    r.put16(48, uint16_t(t.rangeStart));
    r.put16(50, uint16_t(t.rangeEnd));
    r.put8(52, t.missileKind);
    r.put8(U::kVisibleMark, t.visibleMark);
    r.put8(55, t.nextDirection);
    r.put16(100, uint16_t(t.busyWord));
    r.put16(102, uint16_t(t.followerOffsetX));
    r.put16(104, uint16_t(t.followerOffsetY));
    r.put8(106, t.followerSlot);
    r.put8(U::kState, t.state);
    r.put8(109, uint8_t(t.decisionPhase));
    for (uint32_t i = 0; i < 4; ++i)
        r.put16(110 + 2 * i, uint16_t(t.drawnRect[i]));
    r.put8(U::kOwner, uint8_t(t.owner));
    r.put16(120, uint16_t(t.goalX));
    r.put16(122, uint16_t(t.goalY));
    r.put16(U::kPixel, uint16_t(t.pixelX));
    r.put16(U::kPixel + 2, uint16_t(t.pixelY));
    r.put16(128, t.percent[0]);
    r.put16(130, t.percent[1]);
    const uint8_t frameBytes[10] = {t.frameCount,  t.currentFrame,      t.firstFrame, t.lastFrame,
                                    t.frameDelay,  t.frameDelayCounter, t.stepDelay,  t.stepDelayCounter,
                                    t.derivedFlag, t.moveDirection};
    // The ten animation bytes go in as one block at 132 to 141; byte 142 is filled later from
    // recordBytes[12].
    std::memcpy(bytes + kFrameBytes, frameBytes, sizeof frameBytes);
    r.put32(144, t.flags);
    r.put32(148, uint32_t(t.skill));
    r.put16(172, uint16_t(t.controlWord));
    r.put8(176, t.actionCode);
    r.put32(184, t.statusBits & ~kUntimedInRecord);
    r.put8(U::kGarrison, uint8_t(t.garrison));
    r.put16(198, uint16_t(t.speed));
    r.put16(200, uint16_t(t.sightRadius));
    // Each amount is stored as a single byte and read back signed: an amount of -3 comes back as
    // -3, and 200 comes back as -56.
    for (const StatusSlot& s : kStatusSlots) {
        const Troop::StatusEffect& e = EffectOf(t, s.bit);
        r.put8(uint32_t(s.first), uint8_t(e.delta[0]));
        if (s.second >= 0) r.put8(uint32_t(s.second), uint8_t(e.delta[1]));
        if (s.timer >= 0) r.put16(uint32_t(s.timer), e.timer);
    }
    r.put16(244, t.outgoingMark);
    r.put32(U::kBaseType, uint32_t(t.baseType));
    r.put32(260, uint32_t(t.currentType));
    r.put32(U::kTargetWord, TargetWordForFile(t));
    r.put32(268, uint32_t(t.velX));
    r.put32(272, uint32_t(t.velY));
    r.put32(276, uint32_t(t.worldX));
    r.put32(280, uint32_t(t.worldY));
    r.put8(293, t.formationFollow);
    r.put16(296, uint16_t(t.formationAngle));
    r.put16(298, uint16_t(t.formationRadius));
    r.put32(300, uint32_t(t.leaderVelX));
    r.put32(304, uint32_t(t.leaderVelY));
    r.put8(308, t.blocked);
    r.put16(352, t.waypointWait);
    r.put16(354, uint16_t(t.anchorX));
    r.put16(356, uint16_t(t.anchorY));
    r.put8(358, uint8_t(t.routeStage));
    r.put16(362, uint16_t(t.speedBonus));
    r.put32(364, uint32_t(t.overrideType));
    r.put8(368, t.afloat);
    r.put16(U::kHomeCity, uint16_t(t.homeCity));
    for (size_t i = 0; i < std::size(kByteSlots); ++i)
        r.put8(kByteSlots[i], t.recordBytes[i]);
    for (size_t i = 0; i < std::size(kHalfSlots); ++i)
        r.put16(kHalfSlots[i], uint16_t(t.recordHalves[i]));
    r.put32(kWordSlot, uint32_t(t.recordWord));

    // The counts go into the record before the nodes are written, so a reader learns from the
    // record alone how many nodes follow it.
    uint32_t pathCount = 0, searchCount = 0;
    for (const PathWaypoint* w = t.waypoints; w; w = w->next)
        ++pathCount;
    for (const RouteStep* s = t.route; s; s = s->next)
        ++searchCount;
    r.put32(U::kPathCount, pathCount);
    r.put32(U::kSearchCount, searchCount);
    out.Bytes(bytes, sizeof bytes);

    // Only the named offsets of the order's own serialised form are copied, and the reserved bytes
    // stay zero. A troop without an order, or an order whose form is not exactly kOrderSize bytes,
    // stores an all-zero order record.
    ByteWriter order;
    if (t.order) t.order->Write(order);
    uint8_t orderBytes[U::kOrderSize] = {};
    if (order.size() == U::kOrderSize)
        for (uint32_t at : kOrderNamed)
            orderBytes[at] = order.buffer()[at];
    out.Bytes(orderBytes, sizeof orderBytes);

    // Each waypoint takes x, y, its kind and seven zero bytes, and each route step takes x, y and
    // a zero word; ReadUnitNodes reads back these same layouts.
    for (const PathWaypoint* w = t.waypoints; w; w = w->next) {
        out.i32(w->x);
        out.i32(w->y);
        out.u8(w->kind);
        out.Zeros(3 + 4);
    }
    for (const RouteStep* s = t.route; s; s = s->next) {
        out.i32(s->x);
        out.i32(s->y);
        out.u32(0);
    }
}

void UnpackUnitRecord(const uint8_t* bytes, Troop& t, int32_t version, bool fresh) {
    const ConstRecord r{bytes};
    // A target word with a high half names one of the city's sub-castles.
    const uint32_t word = r.u32(U::kTargetWord);
    // A word of 0 is no target at all.
    City* city = word != 0 && TheBattleMap ? TheBattleMap->CityById(int32_t(word & 0xFFFF)) : nullptr;
    t.targetWord = word;
    t.targetCity = city;
    // A word with only a low half targets the city itself. With a high half, the city's kind-4 or
    // kind-5 sub-castle is looked up and the marking bits are cleared from the word the troop
    // keeps. A city or sub-castle that cannot be found leaves the troop with no target object.
    if ((word >> 16) == 0) {
        t.targetObject = city;
        t.targetIsSubCastle = 0;
    } else {
        t.targetObject = city ? city->FindSubCastleOfKind((word & 0x0F000000) ? 4 : 5) : nullptr;
        t.targetIsSubCastle = t.targetObject ? 1 : 0;
        t.targetWord = word & 0xF0FFFFFF;
    }

    t.outOfPlay = r.u8(0);
    t.cellX = r.i16(U::kCellX);
    t.cellY = r.i16(U::kCellY);
    t.hidden = r.u8(U::kWaitingInside) & 1;
    t.inCity = (r.u8(U::kWaitingInside) >> 1) & 1;
    // Only a restored record with the kept flag sets ledUnit; otherwise the troop keeps the value
    // it already has.
    if (UnitRecordKeepsLedUnit(bytes, fresh)) t.ledUnit = (r.u8(U::kWaitingInside) & U::kLedUnit) ? 1 : 0;
    // Selection is never restored from the file.
    t.selected = 0;
    // Ten hot-key groups; anything else in the file is none.
    t.hotKeyGroup = r.i8(7) >= 0 && r.i8(7) <= 9 ? r.i8(7) : int8_t(-1);
    t.animationDirection = r.u8(10);
    t.facing = r.u8(11);
    t.hitNotice = r.u8(13);
    t.orderWait = r.i16(18);
    // A stored drawing mode of 3 is read back as 0.
    t.drawingMode = r.u8(U::kDrawingMode) == 3 ? 0 : r.u8(U::kDrawingMode);
    t.formationBonus = r.u8(26);
    // The stored targets stay as cells and serials here; this function rebuilds no troop pointer
    // from them.
    for (int i = 0; i < 2; ++i) {
        t.storedTargetCells[i][0] = r.i16(U::kTargetCells + 4 * uint32_t(i));
        t.storedTargetCells[i][1] = r.i16(U::kTargetCells + 4 * uint32_t(i) + 2);
        t.storedTargetSerials[i] = r.u32(U::kTargetSerials + 4 * uint32_t(i));
    }
    t.rangeStart = r.i16(48);
    t.rangeEnd = r.i16(50);
    t.missileKind = r.u8(52);
    t.visibleMark = r.u8(U::kVisibleMark);
    t.nextDirection = r.u8(55);
    t.busyWord = r.i16(100);
    t.followerOffsetX = r.i16(102);
    t.followerOffsetY = r.i16(104);
    t.followerSlot = r.u8(106);
    t.state = r.u8(U::kState);
    t.decisionPhase = r.i8(109);
    for (uint32_t i = 0; i < 4; ++i)
        t.drawnRect[i] = r.i16(110 + 2 * i);
    t.owner = r.i8(U::kOwner);
    t.goalX = r.i16(120);
    t.goalY = r.i16(122);
    // posX and posY start out equal to the stored pixel position.
    t.pixelX = t.posX = r.i16(U::kPixel);
    t.pixelY = t.posY = r.i16(U::kPixel + 2);
    t.percent[0] = r.u16(128);
    t.percent[1] = r.u16(130);
    uint8_t* frameFields[10] = {&t.frameCount,  &t.currentFrame,      &t.firstFrame, &t.lastFrame,
                                &t.frameDelay,  &t.frameDelayCounter, &t.stepDelay,  &t.stepDelayCounter,
                                &t.derivedFlag, &t.moveDirection};
    for (uint32_t i = 0; i < 10; ++i)
        *frameFields[i] = r.u8(kFrameBytes + i);
    t.flags = r.u32(144);
    t.skill = r.i32(148);
    t.controlWord = r.i16(172);
    t.actionCode = r.u8(176);
    t.statusBits = r.u32(184);
    t.garrison = r.i16(U::kGarrison);
    t.speed = r.i16(198);
    t.sightRadius = r.i16(200);
    for (const StatusSlot& s : kStatusSlots) {
        Troop::StatusEffect& e = EffectOf(t, s.bit);
        e.delta[0] = r.i8(uint32_t(s.first));
        if (s.second >= 0) e.delta[1] = r.i8(uint32_t(s.second));
        if (s.timer >= 0) e.timer = r.u16(uint32_t(s.timer));
    }
    // What the record does not hold is what the states' ends take back by their plain rule: the
    // transformed form doubles the speed again, and waking clears the sleeping flag.
    if (t.statusBits & 0x40000) t.transformSpeedTaken = t.speed;
    if (t.statusBits & 0x2000) EffectOf(t, 0x2000).delta[0] = 1;
    t.outgoingMark = r.u16(244);
    t.baseType = r.i32(U::kBaseType);
    t.currentType = r.i32(260);
    t.velX = r.i32(268);
    t.velY = r.i32(272);
    t.worldX = r.i32(276);
    t.worldY = r.i32(280);
    t.formationFollow = r.u8(293);
    t.formationAngle = r.i16(296);
    t.formationRadius = r.i16(298);
    t.leaderVelX = r.i32(300);
    t.leaderVelY = r.i32(304);
    t.blocked = r.u8(308);
    t.waypointWait = r.u16(352);
    t.anchorX = r.i16(354);
    t.anchorY = r.i16(356);
    t.routeStage = r.i8(358);
    t.speedBonus = r.i16(362);
    t.overrideType = r.i32(364);
    t.afloat = r.u8(368);
    for (size_t i = 0; i < std::size(kByteSlots); ++i)
        t.recordBytes[i] = r.u8(kByteSlots[i]);
    // The first record byte always reads as 0, whatever the file holds.
    t.recordBytes[0] = 0;
    for (size_t i = 0; i < std::size(kHalfSlots); ++i)
        t.recordHalves[i] = r.i16(kHalfSlots[i]);
    t.recordWord = r.i32(kWordSlot);

    // For base type 123 the pixel position comes from the cell instead of the file: cell (5, 10)
    // gives pixel (100, 25).
    if (t.baseType == 123) {
        t.pixelX = t.posX = int16_t(t.cellX * 40 - 100);
        t.pixelY = t.posY = int16_t(t.cellY * 20 - 175);
    }
    // A fresh stage drops the target and the visible mark that were just taken from the file.
    if (fresh) {
        t.targetWord = 0;
        t.targetObject = nullptr;
        t.targetCity = nullptr;
        t.targetIsSubCastle = 0;
        t.visibleMark = 0;
    }
    // When the current type has a row in the table, range and missile come from that row,
    // replacing the stored values.
    if (HasSoldierType(t.currentType)) {
        t.rangeStart = int16_t(SoldierTypeValue(t.currentType, SoldierColumn::kRangeStart));
        t.rangeEnd = int16_t(SoldierTypeValue(t.currentType, SoldierColumn::kRangeEnd));
        t.missileKind = uint8_t(SoldierTypeValue(t.currentType, SoldierColumn::kMissile));
    }
    // Only the version equal to kUnitVersionWithWideHomeCity reads the two-byte field. Every other
    // version takes the single byte at kOldHomeCity, so it gives home cities from 0 to 255 only.
    t.homeCity =
        version == kUnitVersionWithWideHomeCity ? r.i16(U::kHomeCity) : int16_t(r.u8(U::kOldHomeCity));
}

// A fresh stage never keeps the led-unit word, whatever the record's flag says.
bool UnitRecordKeepsLedUnit(const uint8_t* record, bool fresh) {
    return !fresh && (record[U::kWaitingInside] & U::kLedUnitKept) != 0;
}

void UnpackOrderRecord(const uint8_t* bytes, Troop& t) {
    TroopOrder stored;
    // The stored order is first parsed into a temporary. When the troop has no order, or the bytes
    // do not parse, the troop's order is left untouched. Fields that are not copied below keep
    // their current values.
    if (!t.order || !stored.Read(std::span<const uint8_t>(bytes, U::kOrderSize))) return;
    TroopOrder& o = *t.order;
    o.alert = stored.alert;
    o.pursue = stored.pursue;
    std::memcpy(o.spare, stored.spare, sizeof o.spare);
    o.stormThenRoam = stored.stormThenRoam;
    o.secondX = stored.secondX;
    o.secondY = stored.secondY;
    o.postX = stored.postX;
    o.postY = stored.postY;
    o.orderState = stored.orderState;
    o.gatherX = stored.gatherX;
    o.gatherY = stored.gatherY;
    o.targetCityId = stored.targetCityId;
    o.wanderDirection = stored.wanderDirection;
    // Bytes 33 to 38: a byte and two half-words, then a byte.
    std::memcpy(o.reserved2, stored.reserved2, 6);
}

bool ReadUnitNodes(StageReader& in, Troop& t, uint32_t pathCount, uint32_t searchCount) {
    // The counts are checked against the bytes left before anything is allocated. The product is
    // taken in 64 bits, so a count near 2^32 cannot wrap round to a small need.
    const uint64_t need = uint64_t(pathCount) * U::kPathNodeSize + uint64_t(searchCount) * U::kSearchNodeSize;
    if (need > in.remaining()) {
        in.Fail();
        return false;
    }
    // New nodes are appended after any nodes the troop already has; they do not replace them.
    PathWaypoint** path = &t.waypoints;
    while (*path)
        path = &(*path)->next;
    for (uint32_t i = 0; i < pathCount; ++i) {
        auto* w = new PathWaypoint;
        w->x = in.i32();
        w->y = in.i32();
        w->kind = in.u8();
        in.Skip(3 + 4);
        *path = w;
        path = &w->next;
    }
    RouteStep** route = &t.route;
    while (*route)
        route = &(*route)->next;
    for (uint32_t i = 0; i < searchCount; ++i) {
        auto* s = new RouteStep;
        s->x = in.i32();
        s->y = in.i32();
        in.Skip(4);
        *route = s;
        route = &s->next;
    }
    // A read that runs short partway still leaves the nodes made so far linked to the troop; the
    // result then comes from the reader's state.
    return in.ok();
}
