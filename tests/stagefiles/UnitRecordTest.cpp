/*
 * Tests how a troop is packed into its stage record and read back. The record is a fixed unit
 * record, then the order record, then the waypoint and route node lists, and there is also a
 * separate short record. Each test fills a Troop and packs it through a StageWriter via Packed. It
 * then reads values at known offsets with StageBytes::Field and unpacks into a second troop to
 * compare. The layout test drives every carried field through the UnitRows table, so overlapping
 * rows and stray nonzero bytes show up. The load-rule tests unpack one hand-built record under
 * different versions and fresh-stage flags.
 */
#include "stagefiles/UnitRecord.h"
#include "records/SubCastle.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "stagefiles/UnitRows.h"
#include "support/StageBytes.h"
#include "troops/TroopFixture.h"
#include "world/RouteGraph.h"
#include "world/UnitPath.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <type_traits>
#include <vector>

using testsupport::StageBytes;
using U = UnitRecordLayout;
using unitrows::Distinct;
using unitrows::Row;
using unitrows::UnitRows;

namespace {

// Returns everything PackUnitRecord writes for t: the unit record, the order record, and any node
// lists after them.
std::vector<uint8_t> Packed(const Troop& t) {
    StageWriter out;
    PackUnitRecord(out, t);
    return out.bytes();
}

// The Battle gives the target and load-rule tests a place to add kingdoms, cities, officers and
// soldier types.
class UnitRecordTest : public ::testing::Test {
protected:
    trooptest::Battle battle;
};

// Every carried field at its offset and width; every other byte of both records is zero.
TEST_F(UnitRecordTest, UnitRecordLayout) {
    Troop t(-1, 0, 1, 1, 1, 0, 0, nullptr);
    // Marks each unit-record byte that some row claims, so two rows sharing a byte fail, and the
    // last loop can require every unclaimed byte to be zero.
    std::array<bool, U::kSize> named{};
    for (const Row& r : UnitRows())
        r.set(t, Distinct(r));
    const std::vector<uint8_t> b = Packed(t);
    // The troop has no waypoints or route, so no node lists follow and the size is exactly the two
    // records.
    ASSERT_EQ(b.size(), U::kSize + U::kOrderSize);
    // The statuses the record cannot time are stored as run out.
    constexpr uint32_t kStatusBits = 184, kRunOut = 0x200 | kRaiseLeftOutOfRecord;
    for (const Row& r : UnitRows()) {
        // Only the status word at offset 184 is compared with those bits masked off; every other
        // row must come back exactly as set.
        const uint32_t stored = r.offset == kStatusBits ? Distinct(r) & ~kRunOut : Distinct(r);
        EXPECT_EQ(StageBytes::Field(b, r.offset, r.width), stored) << r.name << " at " << r.offset;
        for (int i = 0; i < r.width; ++i) {
            EXPECT_FALSE(named[r.offset + size_t(i)]) << r.name << " overlaps";
            named[r.offset + size_t(i)] = true;
        }
    }
    // These words are filled from the target troop and the list lengths rather than from any
    // UnitRows setter, so they are claimed here by hand, four bytes per word and two words each
    // for cells and serials.
    for (uint32_t at : {U::kTargetCells, U::kTargetCells + 4, U::kPathCount, U::kSearchCount,
                        U::kTargetSerials, U::kTargetSerials + 4})
        for (int i = 0; i < 4; ++i)
            named[at + size_t(i)] = true;
    // Every byte no row or word claims is reserved and must pack as zero.
    for (size_t i = 0; i < U::kSize; ++i)
        if (!named[i]) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
}

// The order record's named fields at their offsets; bytes 5-7, 21, 26-27 and 39-47 stay zero
// whatever the order holds there.
TEST_F(UnitRecordTest, OrderRecordLayout) {
    Troop t(-1, 0, 1, 1, 1, 0, 0, nullptr);
    TroopOrder& o = *t.order;
    o.alert = 0x11;
    o.pursue = 0x22;
    o.spare[0] = 0x33;
    o.spare[1] = 0x44;
    o.stormThenRoam = 0x55;
    // Filling reserved1 with 0xEE shows that packing does not copy it, because the reserved
    // offsets checked below must still read zero.
    std::memset(o.reserved1, 0xEE, sizeof o.reserved1);
    o.secondX = 0x01020304;
    o.secondY = 0x05060708;
    o.postX = 0x0A0B;
    o.postY = 0x0C0D;
    o.orderState = 14;
    o.gatherX = 0x0E0F;
    o.gatherY = 0x1011;
    // The -1 city id comes out as the full word 0xFFFFFFFF at order offset 28.
    o.targetCityId = -1;
    o.wanderDirection = 0x66;
    // The fill is 0x70, 0x71, 0x72 and so on, so each byte's destination is visible: byte 0 at
    // offset 33, bytes 1-2 as the half 0x7271 at 34, bytes 3-4 as 0x7473 at 36, and byte 5 at 38.
    for (size_t i = 0; i < sizeof o.reserved2; ++i)
        o.reserved2[i] = uint8_t(0x70 + i);
    const std::vector<uint8_t> all = Packed(t);
    // From here on b is the order record alone, taken from just past the unit record.
    const std::vector<uint8_t> b(all.begin() + U::kSize, all.end());
    const std::vector<std::tuple<uint32_t, int, uint32_t>> fields = {
        {0, 1, 0x11},       {1, 1, 0x22},        {2, 1, 0x33},        {3, 1, 0x44},    {4, 1, 0x55},
        {8, 4, 0x01020304}, {12, 4, 0x05060708}, {16, 2, 0x0A0B},     {18, 2, 0x0C0D}, {20, 1, 14},
        {22, 2, 0x0E0F},    {24, 2, 0x1011},     {28, 4, 0xFFFFFFFF}, {32, 1, 0x66},   {33, 1, 0x70},
        {34, 2, 0x7271},    {36, 2, 0x7473},     {38, 1, 0x75},
    };
    for (auto [at, width, value] : fields)
        EXPECT_EQ(StageBytes::Field(b, at, width), value) << "order offset " << at;
    // These gaps must read zero despite the 0xEE and 0x7x fills above.
    for (uint32_t at : {5u, 6u, 7u, 21u, 26u, 27u, 39u, 40u, 45u, 47u})
        EXPECT_EQ(b[at], 0) << "order offset " << at;

    // Round trip: unpacking the order bytes into a fresh troop and packing again must reproduce
    // them byte for byte; the unit part of the repack is ignored.
    Troop back(-1, 0, 1, 1, 1, 0, 0, nullptr);
    UnpackOrderRecord(b.data(), back);
    StageWriter again;
    PackUnitRecord(again, back);
    EXPECT_EQ(std::vector<uint8_t>(again.bytes().begin() + U::kSize, again.bytes().end()), b);
}

// The two node lists follow the order record, counted at 332 and 336, with zero link words, and
// read back linked in file order.
TEST_F(UnitRecordTest, NodeListsAreCountedAndRelinked) {
    Troop t(-1, 0, 1, 1, 1, 0, 0, nullptr);
    // Two waypoints of four words each and one route step of three words; in the file, the word
    // that would hold the link is written as zero.
    t.waypoints = new PathWaypoint{100, 200, 2, new PathWaypoint{-5, 7, 1, nullptr}};
    t.route = new RouteStep{9, 8, nullptr};
    const std::vector<uint8_t> b = Packed(t);
    // Two 16-byte waypoint nodes plus one 12-byte route node follow the two records.
    ASSERT_EQ(b.size(), U::kSize + U::kOrderSize + 2 * 16 + 12);
    EXPECT_EQ(StageBytes::Field(b, U::kPathCount, 4), 2u);
    EXPECT_EQ(StageBytes::Field(b, U::kSearchCount, 4), 1u);
    const size_t nodes = U::kSize + U::kOrderSize;
    const std::vector<uint8_t> expected =
        StageBytes().words({100, 200, 2, 0}).words({uint32_t(-5), 7, 1, 0}).words({9, 8, 0}).data();
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(nodes), b.end()), expected);

    Troop back(-1, 0, 1, 1, 1, 0, 0, nullptr);
    // The reader starts at the first node; the counts 2 and 1 passed next are those packed at
    // kPathCount and kSearchCount.
    StageReader in(std::span<const uint8_t>(b).subspan(nodes), StageLoadMode::Restore);
    ASSERT_TRUE(ReadUnitNodes(in, back, 2, 1));
    ASSERT_TRUE(back.waypoints && back.waypoints->next);
    EXPECT_EQ(back.waypoints->next->x, -5);
    EXPECT_EQ(back.waypoints->next->next, nullptr);
    ASSERT_TRUE(back.route);
    EXPECT_EQ(back.route->y, 8);
    EXPECT_EQ(back.route->next, nullptr);

    Troop damaged(-1, 0, 1, 1, 1, 0, 0, nullptr);
    StageReader short_(std::span<const uint8_t>(b).subspan(nodes), StageLoadMode::Restore);
    // The counts exceed the 44 bytes left: three waypoints alone need 48 bytes, and the route
    // count would need far more. The call must fail without leaving a partial list on the troop.
    EXPECT_FALSE(ReadUnitNodes(short_, damaged, 3, 0x40000000));
    EXPECT_EQ(damaged.waypoints, nullptr) << "nothing is made for counts the file cannot hold";
}

// Targets: a city, a sub-castle of attribute 4 (the word gets 0x0F000000) or 5, none; the target
// troop by cell and serial. A fresh stage drops them.
TEST_F(UnitRecordTest, TargetsAreWrittenAndFoundAgain) {
    Kingdom* k = battle.AddKingdom(1, true);
    battle.AddCity(k, 10, 20);
    City* city = battle.AddCity(k, 12, 24);
    auto* keep = new SubCastle(0);
    keep->SetInt(SubCastleLayout::kKind, 4);
    auto* post = new SubCastle(0);
    post->SetInt(SubCastleLayout::kKind, 5);
    // Both sub-castles sit in the city's list, with the attribute 5 post first.
    city->subCastles.Add(uintptr_t(post));
    city->subCastles.Add(uintptr_t(keep));
    // The enemy stands at cell (7, 9) and its officer's serial is 4711; these are what the target
    // cell and serial words record.
    Troop enemy(-1, 0, 7, 9, 2, 0, 0, nullptr);
    enemy.officer = battle.Officer(2, 1);
    enemy.officer->serial = 4711;

    struct Case {
        const char* name;
        uint32_t word;
        RootObject* object;
        uint32_t stored;
        RootObject* expected;
    };
    const uint32_t id = uint32_t(city->id);
    // A word with 0x10000 set names one of the city's sub-castles. For attribute 4 the packed word
    // also gets 0x0F000000, e.g. 0x10000 | id becomes 0x0F010000 | id, while attribute 5 and the
    // plain city id pack unchanged. Unpacking restores the original word in every case.
    const Case cases[] = {
        {"city", id, city, id, city},
        {"keeper's place", 0x10000 | id, keep, 0x0F010000 | id, keep},
        {"garrison post", 0x10000 | id, post, 0x10000 | id, post},
        {"none", 0, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        Troop t(-1, 0, 3, 3, 1, 0, 0, nullptr);
        t.actionCode = 6;
        t.targetWord = c.word;
        t.targetObject = c.object;
        t.targetTroop = &enemy;
        const std::vector<uint8_t> b = Packed(t);
        EXPECT_EQ(StageBytes::Field(b, U::kTargetWord, 4), c.stored) << c.name;
        // The cell word holds x in the low half and y in the high half: 7 | 9 << 16 is 0x00090007.
        EXPECT_EQ(StageBytes::Field(b, U::kTargetCells, 4), 7u | 9u << 16) << c.name;
        EXPECT_EQ(StageBytes::Field(b, U::kTargetSerials, 4), 4711u) << c.name;

        Troop back(-1, 0, 3, 3, 1, 0, 0, nullptr);
        // Version 5 and not a fresh stage, so the target is looked up again.
        UnpackUnitRecord(b.data(), back, 5, false);
        EXPECT_EQ(back.targetObject, c.expected) << c.name;
        EXPECT_EQ(back.targetWord, c.word) << c.name;
        EXPECT_EQ(back.targetTroop, nullptr) << c.name << ": found again by the soldier file";
        EXPECT_EQ(back.storedTargetCells[0][0], 7) << c.name;
        EXPECT_EQ(back.storedTargetCells[0][1], 9) << c.name;
        EXPECT_EQ(back.storedTargetSerials[0], 4711u) << c.name;

        Troop fresh(-1, 0, 3, 3, 1, 0, 0, nullptr);
        // On a fresh stage both the object and the word are cleared, while the stored cells and
        // serials were shown above to be read.
        UnpackUnitRecord(b.data(), fresh, 5, true);
        EXPECT_EQ(fresh.targetObject, nullptr) << c.name;
        EXPECT_EQ(fresh.targetWord, 0u) << c.name;
    }
    // With no target troop, both words of the cells and both of the serials pack as zero.
    Troop lone(-1, 0, 3, 3, 1, 0, 0, nullptr);
    const std::vector<uint8_t> b = Packed(lone);
    for (uint32_t at : {U::kTargetCells, U::kTargetCells + 4, U::kTargetSerials, U::kTargetSerials + 4})
        EXPECT_EQ(StageBytes::Field(b, at, 4), 0u);
}

// What loading changes: selection and byte 96 go, drawing mode 3 becomes 0, a hot-key group
// outside 0..9 becomes none, soldier type 123
// takes its pixel from the cell, range and missile come from the soldier type, the visible mark
// goes on a fresh stage, and the home city follows the file's version.
TEST_F(UnitRecordTest, UnpackingAppliesTheLoadRules) {
    // Soldier type 2 gets range 3..6 and missile 9; the other types in the cases keep the record's
    // own 20, 21 and 22 from offsets 48, 50 and 52.
    battle.Type(
        2, {{SoldierColumn::kRangeStart, 3}, {SoldierColumn::kRangeEnd, 6}, {SoldierColumn::kMissile, 9}});
    StageBytes record(std::vector<uint8_t>(U::kSize, 0));
    record.put(U::kSelected, 1, 1).put(U::kTransient, 0x77, 1).put(U::kDrawingMode, 3, 1);
    record.put(U::kVisibleMark, 1, 1).put(48, 20, 2).put(50, 21, 2).put(52, 22, 1);
    record.put(U::kCellX, 5, 2).put(U::kCellY, 8, 2).put(U::kPixel, 1, 2).put(U::kPixel + 2, 1, 2);
    // The cases show version 5 taking the two-byte home city 0x1234, while versions 3, 2 and 0
    // take the one-byte old field 0x34.
    record.put(U::kOldHomeCity, 0x34, 1).put(U::kHomeCity, 0x1234, 2);
    // Each pair is the stored hot-key byte and the expected loaded group: 9 and 0 stay, 12 becomes
    // -1, and -1 stays -1.
    const int8_t groups[4][2] = {{9, 9}, {12, -1}, {-1, -1}, {0, 0}};
    struct Case {
        int32_t type;
        int32_t version;
        bool fresh;
        int16_t range[2];
        uint8_t missile;
        int16_t pixel[2];
        int16_t home;
        uint8_t visible;
    };
    // For type 123 the pixel is derived from the cell (5, 8): 5 * 40 - 100 = 100 and 8 * 20 - 175
    // = -15, instead of the stored (1, 1).
    const Case cases[] = {
        {2, 5, false, {3, 6}, 9, {1, 1}, 0x1234, 1},
        {77, 2, false, {20, 21}, 22, {1, 1}, 0x34, 1},
        {123, 3, true, {20, 21}, 22, {5 * 40 - 100, 8 * 20 - 175}, 0x34, 0},
        {2, 0, true, {3, 6}, 9, {1, 1}, 0x34, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The type goes into both the base-type word and the current-type word at 260, since the
        // load rules may read either.
        record.put(U::kBaseType, uint32_t(c.type), 4).put(260, uint32_t(c.type), 4);
        // The record is reused across cases, and each pass rewrites only the types and the hot-key
        // byte at offset 7.
        record.put(7, uint8_t(groups[i][0]), 1);
        Troop t(-1, 0, 0, 0, 1, 0, 0, nullptr);
        UnpackUnitRecord(record.data().data(), t, c.version, c.fresh);
        const std::string label = "type " + std::to_string(c.type) + " version " + std::to_string(c.version);
        EXPECT_EQ(t.selected, 0) << label;
        // recordBytes[0] is byte 96, the 0x77 written at kTransient, and loading must clear it.
        EXPECT_EQ(t.recordBytes[0], 0) << label;
        EXPECT_EQ(t.drawingMode, 0) << label;
        EXPECT_EQ(t.rangeStart, c.range[0]) << label;
        EXPECT_EQ(t.rangeEnd, c.range[1]) << label;
        EXPECT_EQ(t.missileKind, c.missile) << label;
        EXPECT_EQ(t.pixelX, c.pixel[0]) << label;
        EXPECT_EQ(t.pixelY, c.pixel[1]) << label;
        EXPECT_EQ(t.homeCity, c.home) << label;
        EXPECT_EQ(t.visibleMark, c.visible) << label;
        EXPECT_EQ(t.hotKeyGroup, groups[i][1]) << label;
    }
}

} // namespace

// The short record: each value at its offset (soldier types and home city as their low bytes, the
// rectangle and places sign-extended to words), and back field for field into another troop.
TEST_F(UnitRecordTest, TheShortRecordKeepsItsValuesAtTheirOffsets) {
    Troop t(-1, 0, 1, 1, 1, 0, 0, nullptr);
    // Only the low bytes of the two types fit the short record, so 0xA5 and 0xB6 are what come
    // back.
    t.currentType = 0x1A5;
    t.baseType = 0x2B6;
    t.state = 13;
    // -3 is stored in one byte as 0xFD and sign-extends on the way back.
    t.decisionPhase = -3;
    const int16_t rect[4] = {-5, 6, 700, -800};
    std::copy(std::begin(rect), std::end(rect), t.drawnRect);
    t.owner = 4;
    // The home city also keeps only its low byte: 0x312 is stored and read back as 0x12.
    t.homeCity = 0x312;
    t.goalX = 31;
    t.goalY = -32;
    t.pixelX = 1234;
    t.pixelY = -1234;
    t.percent[0] = 55;
    // 65535 is stored zero-extended as the word 65535, not as 0xFFFFFFFF.
    t.percent[1] = 65535;
    t.frameCount = 9;
    t.currentFrame = 8;
    t.moveDirection = 7;
    t.recordBytes[12] = 0xEE;
    StageWriter out;
    WriteShortUnitRecord(out, t);
    const std::vector<uint8_t>& b = out.bytes();
    ASSERT_EQ(b.size(), kShortUnitRecordSize);
    EXPECT_EQ(b[0], 0xA5);
    EXPECT_EQ(b[1], 0xB6);
    EXPECT_EQ(b[2], 13);
    EXPECT_EQ(b[3], 0xFD);
    // The rectangle is four sign-extended words from offset 4, so -5 reads 0xFFFFFFFB at 4 and
    // -800 is at 16.
    EXPECT_EQ(StageBytes::Field(b, 4, 4), uint32_t(-5));
    EXPECT_EQ(StageBytes::Field(b, 16, 4), uint32_t(-800));
    EXPECT_EQ(b[20], 4);
    EXPECT_EQ(b[21], 0x12);
    EXPECT_EQ(StageBytes::Field(b, 28, 4), uint32_t(-32));
    EXPECT_EQ(StageBytes::Field(b, 36, 4), uint32_t(-1234));
    EXPECT_EQ(StageBytes::Field(b, 44, 4), 65535u);
    EXPECT_EQ(b[48], 9);
    EXPECT_EQ(b[57], 7);
    // recordBytes[12] lands at byte 58 of the short record.
    EXPECT_EQ(b[58], 0xEE);

    Troop back(-1, 0, 1, 1, 1, 0, 0, nullptr);
    UnpackShortUnitRecord(b.data(), back);
    EXPECT_EQ(back.currentType, 0xA5);
    EXPECT_EQ(back.baseType, 0xB6);
    EXPECT_EQ(back.decisionPhase, -3);
    EXPECT_TRUE(std::equal(std::begin(rect), std::end(rect), back.drawnRect));
    EXPECT_EQ(back.homeCity, 0x12);
    EXPECT_EQ(back.goalY, -32);
    EXPECT_EQ(back.pixelY, -1234);
    EXPECT_EQ(back.percent[1], 65535);
    EXPECT_EQ(back.currentFrame, 8);
    EXPECT_EQ(back.recordBytes[12], 0xEE);
}
