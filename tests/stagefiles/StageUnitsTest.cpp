/*
 * Checks how troops are written to and read back from stage files. WriteUnit and ReadUnit carry
 * one troop record with its order and officer. WriteUnitGroup and ReadUnitGroup add a count word
 * for followers, with 10000 added when a paired troop follows; the WithItems pair adds carried
 * item ids. Restore mode keeps stored values, while Fresh mode resets orders, alert values,
 * soldier types, flags and stats from kingdoms and templates. Each read troop is placed on its
 * cell, kept off the map or put in the dying list, and Keep then adds it to its kingdom's field
 * list.
 */
#include "stagefiles/StageUnits.h"
#include "records/RecordTables.h"
#include "stagefiles/StageOfficer.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "stagefiles/UnitRows.h"
#include "support/StageBytes.h"
#include "troops/TroopEquipmentTables.h"
#include "troops/TroopFixture.h"
#include "troops/TroopWorld.h"
#include "world/Coordinates.h"
#include "world/RouteGraph.h"
#include "world/UnitPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using testsupport::StageBytes;
using U = UnitRecordLayout;
using L = OfficerLayout;

namespace {

// Byte offsets of the alert, pursue and retreat values in the kingdom record, and of the
// refer-self switch and the officer's own alert and pursue values in the officer block.
constexpr uint32_t kKingdomAlert = 56, kKingdomPursue = 60, kKingdomRetreat = 64;
constexpr uint32_t kReferSelf = 136, kOfficerAlert = 140, kOfficerPursue = 144;

class StageUnitsTest : public ::testing::Test {
protected:
    // Parameters are reset before the kingdoms are added; player is kingdom 1 and ai is kingdom 2.
    void SetUp() override {
        GameParams() = GameParameters();
        player = battle.AddKingdom(1, true);
        ai = battle.AddKingdom(2);
    }
    // One test sets battleStarted, which changes how later groups are written, so it is cleared
    // after each test.
    void TearDown() override { TheScreenSettings->battleStarted = 0; }

    // A troop standing at (x, y) in the kingdom's field list, with many of its stored fields set.
    Troop* Unit(Kingdom* k, int x, int y, int kind = 1) {
        Troop* t = battle.AddTroop(k, x, y, 1, kind, 10);
        // Rows named here are left as AddTroop set them. Every other stored row gets a value
        // distinct per row and shifted by x, so a misplaced field shows in the bytes and two
        // troops never match by chance.
        static const std::set<std::string> loadRuled = {
            "t.selected",   "t.recordBytes[0]", "t.rangeStart",    "t.rangeEnd",   "t.missileKind",
            "t.frameCount", "t.currentFrame",   "t.moveDirection", "t.skill",      "t.cellX",
            "t.cellY",      "t.state",          "t.owner",         "t.baseType",   "t.currentType",
            "t.garrison",   "t.hotKeyGroup",    "t.outOfPlay",     "t.targetWord", "t.homeCity"};
        for (const unitrows::Row& r : unitrows::UnitRows())
            if (!loadRuled.count(r.name)) r.set(*t, unitrows::Distinct(r) + uint32_t(x));
        // homeCity, hot-key group, level (3 to 7) and the values carrying x make each troop's
        // officer state and order traceable to its column; UpdateRank follows the level change.
        t->homeCity = int16_t(300 + x);
        t->hotKeyGroup = int8_t(x % 10);
        t->officer->Set(L::kLevel, 3 + x % 5);
        t->officer->UpdateRank(0);
        t->officer->workWords[1] = x;
        t->order->postX = int16_t(x);
        t->order->orderState = 5;
        return t;
    }
    // Writes one troop entry to a fresh writer and returns the bytes.
    static std::vector<uint8_t> Entry(const Troop& t) {
        StageWriter out;
        WriteUnit(out, t);
        return out.bytes();
    }
    // Writes a leader with its group to a fresh writer and returns the bytes.
    static std::vector<uint8_t> Group(const Troop& t) {
        StageWriter out;
        WriteUnitGroup(out, t);
        return out.bytes();
    }
    // Reads and hands the troop to its kingdom's field list, as the stage readers do.
    Troop* Keep(Troop* t) {
        // A null read passes through, so a failed read adds nothing to any list.
        if (t) TroopKingdom(t->owner)->fieldUnits.Add(uintptr_t(t));
        return t;
    }
    // Walks the map's first/next objects on one cell; a cell holding only its original troop
    // counts 1.
    int Occupants(int x, int y) {
        int n = 0;
        for (uintptr_t v = TheBattleMap->FirstObjectAt(x, y); v != 0; v = TheBattleMap->NextObjectAt())
            ++n;
        return n;
    }

    trooptest::Battle battle;
    Kingdom* player = nullptr;
    Kingdom* ai = nullptr;
};

// A saved troop restores with its stored values and serial, on its cell, and writes back the same
// bytes.
TEST_F(StageUnitsTest, RestoredUnitEntryWritesBackTheSameBytes) {
    Troop* t = Unit(player, 6, 7);
    // A two-node waypoint chain and one route step give the entry path data that must survive the
    // round trip.
    t->waypoints = new PathWaypoint{1, 2, 2, new PathWaypoint{3, 4, 0, nullptr}};
    t->route = new RouteStep{5, 6, nullptr};
    const std::vector<uint8_t> bytes = Entry(*t);
    StageBytes file(bytes);
    // A marker word after the entry shows whether the reader stops exactly at the entry's end.
    file.u32(0xFEEDBEEF);
    StageReader in(file, StageLoadMode::Restore);
    // Empty sizes mean the current record and order sizes; the last argument is the nation index,
    // as the fresh-stage tests pass it.
    Troop* back = Keep(ReadUnit(in, {}, 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(in.u32(), 0xFEEDBEEFu);
    EXPECT_EQ(Entry(*back), bytes);
    EXPECT_EQ(back->officer->serial, t->officer->serial);
    // After a read, officerData must point at the officer's own block rather than at separate
    // memory.
    EXPECT_EQ(back->officerData, back->officer->block);
    EXPECT_EQ(back->skill, -1);
    EXPECT_TRUE(battle.OnCell(back, 6, 7));
}

// A skill's raise of agility, hit rate and evasion has no place in the unit record, nor has its
// timer: the saved troop reads back with its plain values and without the status, which could
// otherwise never run out; the troop that plays on keeps its raise.
TEST_F(StageUnitsTest, ARaiseOfAgilityHitRateAndEvasionIsSavedAsRunOut) {
    Troop* t = battle.AddTroop(player, 6, 7, 1, 1, 10);
    const uint32_t fields[3] = {L::kAgility, L::kHitRate, L::kEvasion};
    const int32_t plain[3] = {50, 80, 20};
    for (int i = 0; i < 3; ++i)
        t->officer->Set(fields[i], plain[i]);
    // A 256-byte skill status with an added state, a duration of 300 and raises of 20, 10 and 50
    // percent to agility, hit rate and evasion.
    std::array<uint8_t, 256> skill{};
    auto column = [&](uint32_t at, int32_t v) { std::memcpy(skill.data() + at, &v, 4); };
    column(SkillStatus::kAddedState, 12);
    column(SkillStatus::kDuration, 300);
    column(SkillStatus::kAgilityPct, 20);
    column(SkillStatus::kHitRatePct, 10);
    column(SkillStatus::kEvasionPct, 50);
    t->ApplySkillStatus(skill.data());
    // Bit 0x800 marks the applied raise, and each stat must now be above its plain value.
    ASSERT_NE(t->statusBits & 0x800u, 0u);
    int32_t raised[3];
    for (int i = 0; i < 3; ++i) {
        raised[i] = t->officer->Get(fields[i]);
        ASSERT_GT(raised[i], plain[i]) << i;
    }

    // Writing must leave the live troop as it was: its raised stats and its status bit remain.
    const std::vector<uint8_t> bytes = Entry(*t);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t->officer->Get(fields[i]), raised[i]) << i;
    EXPECT_NE(t->statusBits & 0x800u, 0u);

    StageBytes file(bytes);
    StageReader in(file, StageLoadMode::Restore);
    Troop* back = Keep(ReadUnit(in, {}, 1));
    ASSERT_TRUE(back);
    // The read troop has neither the status bit nor the raise, so its plain values return.
    EXPECT_EQ(back->statusBits & 0x800u, 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back->officer->Get(fields[i]), plain[i]) << i;
}

// Groups of every shape: counts 0, 3, 10000, 10003, and nine followers of which eight stay. The
// followers get their leader and join its kingdom's field list; what is read is written back.
TEST_F(StageUnitsTest, UnitGroupsRoundTrip) {
    struct Case {
        int followers;
        bool paired;
        int32_t count;
        int kept;
    };
    // Count is followers plus 10000 when a paired troop is written: 0, 3, 10000, 10003; with nine
    // followers the count is 9 but only eight are attached.
    const Case cases[] = {
        {0, false, 0, 0}, {3, false, 3, 3}, {0, true, 10000, 0}, {3, true, 10003, 3}, {9, false, 9, 8}};
    // Each case uses a row three apart from the last, so troops of different cases never share a
    // cell.
    int row = 2;
    for (const Case& c : cases) {
        const std::string label = "count " + std::to_string(c.count);
        row += 3;
        Troop* leader = Unit(player, 2, row, 1);
        std::vector<Troop*> followers;
        for (int i = 0; i < c.followers; ++i) {
            followers.push_back(Unit(player, 3 + i, row, 3));
            leader->followers->Add(uintptr_t(followers.back()));
        }
        if (c.paired) leader->pairedTroop = Unit(player, 15, row, 3);
        const std::vector<uint8_t> bytes = Group(*leader);
        // The count word sits right after the leader's own entry.
        EXPECT_EQ(StageBytes::Field(bytes, Entry(*leader).size(), 4), uint32_t(c.count)) << label;

        const int before = player->fieldUnits.GetCount();
        const int32_t serial = TheScreenSettings->serialCounter;
        StageReader in(bytes, StageLoadMode::Restore);
        Troop* back = Keep(ReadUnitGroup(in, {}, 1));
        ASSERT_TRUE(back) << label;
        EXPECT_EQ(in.remaining(), 0u) << label;
        // Each entry read draws one serial: the leader, every follower including a dropped ninth,
        // and the pair. For example, 3 followers and a pair give 5.
        EXPECT_EQ(TheScreenSettings->serialCounter - serial, 1 + c.followers + (c.paired ? 1 : 0))
            << label << ": every entry builds its officer, the dropped ones too";
        EXPECT_EQ(back->leaderFlag, 1) << label;
        const int attached = back->followers ? back->followers->GetCount() : 0;
        EXPECT_EQ(attached, c.kept) << label;
        // The field list grows by the leader, the kept followers and the pair; the dropped ninth
        // is not added.
        EXPECT_EQ(player->fieldUnits.GetCount() - before, 1 + c.kept + (c.paired ? 1 : 0)) << label;
        for (int i = 0; i < attached; ++i) {
            auto* f = reinterpret_cast<Troop*>(back->followers->GetAt(i));
            EXPECT_EQ(f->leader, back) << label;
            EXPECT_EQ(f->officer->serial, followers[size_t(i)]->officer->serial) << label;
            EXPECT_TRUE(battle.OnCell(f, 3 + i, row)) << label;
        }
        // Cell (11, row) still holds only the original ninth follower.
        if (c.followers > 8) EXPECT_EQ(Occupants(3 + 8, row), 1) << "the ninth is read past, not placed";
        EXPECT_EQ(back->pairedTroop != nullptr, c.paired) << label;
        if (c.paired) EXPECT_EQ(back->pairedTroop->leader, back) << label;

        // With nine followers the rewrite matches the leader once its ninth is removed, since only
        // eight were kept.
        if (c.followers <= 8) {
            EXPECT_EQ(Group(*back), bytes) << label;
        } else {
            leader->followers->RemoveValue(uintptr_t(followers.back()));
            EXPECT_EQ(Group(*back), Group(*leader)) << label;
        }
    }
}

// Once the battle has begun, groups are written without followers and read back without them.
TEST_F(StageUnitsTest, GroupsAreWrittenWithoutFollowersOnceTheBattleHasBegun) {
    Troop* leader = Unit(player, 4, 4, 1);
    leader->followers->Add(uintptr_t(Unit(player, 5, 4, 3)));
    leader->pairedTroop = Unit(player, 6, 4, 3);
    // Once battleStarted is set, the group is the leader's entry plus a count of 0, dropping both
    // the follower and the pair.
    TheScreenSettings->battleStarted = 1;
    const std::vector<uint8_t> bytes = Group(*leader);
    EXPECT_EQ(bytes.size(), Entry(*leader).size() + 4);
    EXPECT_EQ(StageBytes::Field(bytes, bytes.size() - 4, 4), 0u);
    StageReader in(bytes, StageLoadMode::Restore);
    Troop* back = Keep(ReadUnitGroup(in, {}, 1));
    ASSERT_TRUE(back);
    EXPECT_TRUE(!back->followers || back->followers->GetCount() == 0);
    EXPECT_EQ(back->pairedTroop, nullptr);
}

// Read on a fresh stage with its leader on the map, each follower takes its slot of the leader's
// formation.
TEST_F(StageUnitsTest, FollowersOfALeaderOnTheMapTakeTheirFormationSlots) {
    Troop* leader = Unit(player, 20, 20, 1);
    // Formation 1 with spacing 0; on a fresh read the two followers get formationFollow 1 and
    // slots 1 and 2 in list order.
    leader->officer->Set(L::kFormation, 1);
    leader->officer->Set(L::kSpacing, 0);
    for (int i = 0; i < 2; ++i)
        leader->followers->Add(uintptr_t(Unit(player, 21 + i, 20, 3)));
    const std::vector<uint8_t> bytes = Group(*leader);
    StageReader in(bytes, StageLoadMode::Fresh);
    Troop* back = Keep(ReadUnitGroup(in, {}, 1));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->followers->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* f = reinterpret_cast<Troop*>(back->followers->GetAt(i));
        EXPECT_EQ(f->leader, back) << i;
        EXPECT_EQ(f->formationFollow, 1) << i;
        EXPECT_EQ(f->followerSlot, i + 1) << i;
    }
}

// A garrisoned leader's followers stay off the map and out of the field list.
TEST_F(StageUnitsTest, FollowersOfAGarrisonedLeaderAreNotPlaced) {
    Troop* leader = Unit(player, 4, 9, 1);
    leader->garrison = 1;
    leader->followers->Add(uintptr_t(Unit(player, 5, 9, 3)));
    const std::vector<uint8_t> bytes = Group(*leader);
    const int before = player->fieldUnits.GetCount();
    StageReader in(bytes, StageLoadMode::Restore);
    // Deliberately not passed through Keep, so the field-list count checks the read alone.
    Troop* back = ReadUnitGroup(in, {}, 1);
    ASSERT_TRUE(back);
    // Each cell still holds only its original troop: neither the leader nor its follower was
    // placed.
    EXPECT_EQ(Occupants(4, 9), 1);
    EXPECT_EQ(Occupants(5, 9), 1);
    EXPECT_EQ(player->fieldUnits.GetCount(), before);
    ASSERT_EQ(back->followers->GetCount(), 1);
    auto* follower = reinterpret_cast<Troop*>(back->followers->First());
    EXPECT_EQ(follower->garrison, 1);
    // Neither read troop is in a field list, so the test frees both itself.
    delete follower;
    delete back;
}

// A unit's carried items: ids that name items are kept in order, others dropped.
TEST_F(StageUnitsTest, UnitsCarryTheirItems) {
    // Ids 3, 4 and 7 get a 192-byte zero block in an item table of count 10; 999 is past the count
    // and -4 is negative, so neither names an item.
    std::array<uint8_t, 192> item{};
    for (int id : {3, 4, 7})
        ItemTable[id] = item.data();
    ItemCount = 10;
    Troop* t = Unit(player, 8, 8);
    t->carried = new LinkList;
    for (int id : {3, 7, 999, -4, 4})
        t->carried->Add(uintptr_t(uint32_t(id)));
    StageWriter out;
    WriteUnitWithItems(out, *t);
    const std::vector<uint8_t> bytes = out.bytes();
    // All five ids are written, including those that name no item, and their count follows the
    // entry.
    EXPECT_EQ(StageBytes::Field(bytes, Entry(*t).size(), 4), 5u);

    StageReader in(bytes, StageLoadMode::Restore);
    Troop* back = Keep(ReadUnitWithItems(in, {}, 1));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->carried);
    std::vector<uintptr_t> ids;
    for (uintptr_t v = back->carried->First(); v != 0; v = back->carried->Next())
        ids.push_back(v);
    // Reading drops 999 and -4 and keeps the rest in their written order.
    EXPECT_EQ(ids, (std::vector<uintptr_t>{3, 7, 4}));
    StageWriter again;
    WriteUnitWithItems(again, *back);
    // A second write and read of the filtered list gives the same bytes again.
    StageReader second(again.bytes(), StageLoadMode::Restore);
    Troop* twice = Keep(ReadUnitWithItems(second, {}, 1));
    ASSERT_TRUE(twice);
    StageWriter third;
    WriteUnitWithItems(third, *twice);
    EXPECT_EQ(third.bytes(), again.bytes());
}

// Where a read unit goes: on its cell, nowhere (a cell with x or y 0, a garrison, an ambush, out
// of play), or into the dying list (corpse types, dead troops).
TEST_F(StageUnitsTest, PlacementOfReadUnits) {
    struct Case {
        const char* name;
        int x, y;
        int32_t type;
        uint8_t state;
        int16_t garrison;
        int32_t ambush;
        uint8_t outOfPlay;
        int16_t callerGarrison;
        bool onCell;
        bool dying;
    };
    // Type 116 is a corpse type and state 13 is dead; both go to the dying list. A zero x or y, a
    // garrison from the record or the caller, an ambush and outOfPlay each keep the troop off the
    // map.
    const Case cases[] = {
        {"standing", 5, 5, 1, 10, 0, 0, 0, -1, true, false},
        {"column 0", 0, 5, 1, 10, 0, 0, 0, -1, false, false},
        {"row 0", 5, 0, 1, 10, 0, 0, 0, -1, false, false},
        {"corpse type", 6, 6, 116, 10, 0, 0, 0, -1, false, true},
        {"dead", 7, 7, 1, 13, 0, 0, 0, -1, false, true},
        {"garrison in the record", 8, 8, 1, 10, 1, 0, 0, -1, false, false},
        {"garrison from the caller", 9, 9, 1, 10, 0, 0, 0, 2, false, false},
        {"ambush", 10, 10, 1, 10, 0, 1, 0, -1, false, false},
        {"out of play", 11, 11, 1, 10, 0, 0, 1, -1, false, false},
    };
    for (const Case& c : cases) {
        // Built directly rather than through AddTroop, so no cell or list holds it before it is
        // written.
        Troop t(-1, c.state, int16_t(c.x), int16_t(c.y), 1, 0, 0, nullptr);
        t.owner = 1;
        t.state = c.state;
        t.baseType = t.currentType = c.type;
        t.garrison = c.garrison;
        t.outOfPlay = c.outOfPlay;
        t.officer = battle.Officer(1, c.type);
        t.officer->Set(L::kAmbush, c.ambush);
        const std::vector<uint8_t> bytes = Entry(t);
        StageReader in(bytes, StageLoadMode::Restore);
        UnitPlacement placement;
        // A caller garrison of -1 leaves the record's garrison; 2 overrides it, as the last check
        // shows.
        placement.garrison = c.callerGarrison;
        Troop* back = Keep(ReadUnit(in, {}, 1, placement));
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(battle.OnCell(back, c.x, c.y), c.onCell) << c.name;
        EXPECT_EQ(TheBattleMap->dyingTroops->Contains(uintptr_t(back)) != 0, c.dying) << c.name;
        if (c.callerGarrison >= 0) EXPECT_EQ(back->garrison, c.callerGarrison) << c.name;
    }
}

// A fresh stage: player troops take order state 0 and the kingdom's table entries (or their own
// values), computer troops order state 14 and their kingdom's values; no target city.
TEST_F(StageUnitsTest, FreshStageOrdersAndAlertValues) {
    // Player kingdom alert, pursue and retreat are 2, 5 and 7; the computer kingdom's are 4, 9 and
    // 11.
    trooptest::Battle::SetKingdomValue(player, kKingdomAlert, 2);
    trooptest::Battle::SetKingdomValue(player, kKingdomPursue, 5);
    trooptest::Battle::SetKingdomValue(player, kKingdomRetreat, 7);
    trooptest::Battle::SetKingdomValue(ai, kKingdomAlert, 4);
    trooptest::Battle::SetKingdomValue(ai, kKingdomPursue, 9);
    trooptest::Battle::SetKingdomValue(ai, kKingdomRetreat, 11);
    struct Case {
        const char* name;
        Kingdom* kingdom;
        int32_t referSelf;
        int8_t orderState;
        int16_t alertIndex;
        int8_t alert;
        uint8_t pursue;
        int32_t retreat;
    };
    // With referSelf 0, the player troop takes alert index 2, alert 6 and pursue 1, while the
    // computer troop takes 4 and 9. With referSelf 1 the officer's 13 and 17 apply, and the player
    // troop keeps its order alert 99. Retreat is the kingdom's 7 or 11 except for a computer troop
    // with its own rules, which keeps 55.
    const Case cases[] = {
        {"player, kingdom rules", player, 0, 0, 2, 6, 1, 7},
        {"player, own rules", player, 1, 0, 13, 99, 17, 7},
        {"computer, kingdom rules", ai, 0, 14, 0, 4, 9, 11},
        {"computer, own rules", ai, 1, 14, 0, 13, 17, 55},
    };
    for (const Case& c : cases) {
        Troop* t = Unit(c.kingdom, 12, 12);
        t->officer->Set(kReferSelf, c.referSelf);
        t->officer->Set(kOfficerAlert, 13);
        t->officer->Set(kOfficerPursue, 17);
        t->officer->Set(L::kRetreat, 55);
        t->order->alert = 99;
        t->order->targetCityId = 42;
        // Status bits 0x40 and target city 42 must both read back cleared.
        t->statusBits = 0x40;
        t->alertIndex = 0;
        const std::vector<uint8_t> bytes = Entry(*t);
        StageReader in(bytes, StageLoadMode::Fresh);
        Troop* back = Keep(ReadUnit(in, {}, c.kingdom->nationIndex));
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->order->orderState, c.orderState) << c.name;
        EXPECT_EQ(back->order->targetCityId, 0) << c.name;
        EXPECT_EQ(back->alertIndex, c.alertIndex) << c.name;
        EXPECT_EQ(back->order->alert, c.alert) << c.name;
        EXPECT_EQ(back->order->pursue, c.pursue) << c.name;
        EXPECT_EQ(back->officer->Get(L::kRetreat), c.retreat) << c.name;
        EXPECT_EQ(back->statusBits, 0u) << c.name;
        // The world position follows cell 12, the sight radius becomes 5, and a new serial is
        // drawn.
        EXPECT_EQ(back->worldX, TileToWorldX(12)) << c.name;
        EXPECT_EQ(back->sightRadius, 5) << c.name;
        EXPECT_NE(back->officer->serial, t->officer->serial) << c.name;
    }
}

// A fresh stage takes the soldier type from the general template (afloat troops take its sea
// type) and the flags from the officer kind.
// On a fresh stage the stats grow again from the template, and the equipment's bonuses go back on.
TEST_F(StageUnitsTest, AFreshStageGivesTroopsTheirEquipmentBonuses) {
    constexpr uint32_t kItemAttack = 112; // "攻擊力" of the item block
    std::array<uint8_t, 192> sword{};
    const int32_t bonus = 5;
    // Item 1 carries an attack bonus of 5; weapon 0 names no item here.
    std::memcpy(sword.data() + kItemAttack, &bonus, 4);
    ItemTable[1] = sword.data();
    ItemCount = std::max(ItemCount, 2);
    int32_t attack[2] = {};
    for (int weapon : {0, 1}) {
        Troop* t = Unit(player, 12, 12 + weapon);
        t->officer->Set(L::kWeapon, weapon);
        const std::vector<uint8_t> bytes = Entry(*t);
        StageReader in(bytes, StageLoadMode::Fresh);
        Troop* back = Keep(ReadUnit(in, {}, player->nationIndex));
        ASSERT_TRUE(back) << weapon;
        EXPECT_EQ(back->officer->Get(L::kWeapon), weapon);
        attack[weapon] = back->OfficerValue(L::kAttack);
    }
    // The two troops differ only in weapon, so once stats regrow their attack differs by exactly
    // the bonus.
    EXPECT_EQ(attack[1] - attack[0], bonus);
    // Clears the item table so later tests start without the sword.
    ItemTable[1] = nullptr;
    ItemCount = 0;
}

TEST_F(StageUnitsTest, FreshStageSoldierTypesAndFlags) {
    // Soldier type 2's sea counterpart is 79.
    battle.Type(2, {{SoldierColumn::kSeaCounterpart, 79}});
    std::array<uint8_t, L::kSize> tmpl{};
    const int32_t two = 2, person = 5, kind = 1;
    std::memcpy(tmpl.data() + L::kSoldierType, &two, 4);
    std::memcpy(tmpl.data() + L::kPersonNumber, &person, 4);
    std::memcpy(tmpl.data() + L::kAttribute, &kind, 4);
    // Template slot 5 for person 5, with soldier type 2 and kind 1; a count of 6 brings slot 5
    // into range.
    GeneralTemplateTable[5] = tmpl.data();
    GeneralTemplateCount = 6;
    struct TypeCase {
        int32_t base, current;
        int32_t wantBase, wantCurrent;
        uint8_t afloat;
    };
    // On land the base and current types become the template's 2. A troop whose current type is
    // 79, the sea counterpart, keeps 79 and is marked afloat; either way the override type is
    // cleared.
    for (const TypeCase& c : {TypeCase{1, 1, 2, 2, 0}, TypeCase{1, 79, 2, 79, 1}}) {
        Troop* t = Unit(player, 13, 13);
        t->officer->Set(L::kPersonNumber, 5);
        t->baseType = c.base;
        t->currentType = c.current;
        t->overrideType = 7;
        const std::vector<uint8_t> bytes = Entry(*t);
        StageReader in(bytes, StageLoadMode::Fresh);
        Troop* back = Keep(ReadUnit(in, {}, 1));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->baseType, c.wantBase) << c.current;
        EXPECT_EQ(back->currentType, c.wantCurrent) << c.current;
        EXPECT_EQ(back->afloat, c.afloat) << c.current;
        EXPECT_EQ(back->overrideType, 0) << c.current;
        EXPECT_EQ(back->officer->Get(L::kSoldierType), 2) << c.current;
    }
    struct FlagCase {
        int32_t kind, person;
        uint32_t flags;
        uint8_t pieceMode;
    };
    // Flags by officer kind: kind 5 gives 6, with 0x20000 added for person 441; kind 8 gives 12,
    // and its pieceMode becomes 0 for person 455 and 3 otherwise; kind 1 keeps the stored 0x1234.
    const FlagCase flagCases[] = {{5, 40, 6, 9},   {5, 441, 0x20006, 9}, {8, 455, 12, 0},   {8, 40, 12, 3},
                                  {9, 40, 10, 9},  {10, 40, 6, 9},       {13, 40, 12, 9},   {14, 40, 8, 9},
                                  {17, 40, 10, 9}, {18, 40, 12, 9},      {1, 40, 0x1234, 9}};
    for (const FlagCase& c : flagCases) {
        Troop* t = Unit(ai, 14, 14, c.kind);
        t->officer->Set(L::kPersonNumber, c.person);
        t->flags = 0x1234;
        t->pieceMode = 9;
        const std::vector<uint8_t> bytes = Entry(*t);
        StageReader in(bytes, StageLoadMode::Fresh);
        Troop* back = Keep(ReadUnit(in, {}, 2));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->flags, c.flags) << "kind " << c.kind << " person " << c.person;
        if (c.kind == 8) EXPECT_EQ(back->pieceMode, c.pieceMode) << "person " << c.person;
    }
}

// Damaged groups: a file cut anywhere, a count the file cannot hold, node counts past the end.
// Each is an error that leaves nothing of the group in a list or on a cell.
TEST_F(StageUnitsTest, DamagedGroupsLeaveNothingBehind) {
    Troop* leader = Unit(player, 16, 16, 1);
    for (int i = 0; i < 3; ++i)
        leader->followers->Add(uintptr_t(Unit(player, 17 + i, 16, 3)));
    leader->pairedTroop = Unit(player, 21, 16, 3);
    const std::vector<uint8_t> whole = Group(*leader);
    const size_t entry = Entry(*leader).size();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // Cuts inside the leader's record, its order and its tail, inside the count, inside the first
    // follower, further into the followers, and one byte short of the end.
    for (size_t cut : {size_t(1), size_t(200), size_t(U::kSize + 10), entry - 3, entry + 2, entry + 4 + 100,
                       entry + 4 + entry + 500, whole.size() - 1})
        files.push_back({"cut at " + std::to_string(cut),
                         std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut))});
    // Counts too large for the bytes that follow. 10004 claims a pair and four followers where
    // three were written, and 5 claims five followers against three plus the pair.
    for (uint32_t count : {0x7FFFFFFFu, 10000u + 0x7FFF0000u, 10004u, 5u}) {
        StageBytes patched(whole);
        patched.put(entry, count, 4);
        files.push_back({"count " + std::to_string(count), patched.data()});
    }
    StageBytes nodes(whole);
    // A huge path node count in the leader's record.
    nodes.put(U::kPathCount, 0x10000000, 4);
    files.push_back({"path nodes", nodes.data()});
    StageBytes stateLength(whole);
    // The officer state length, which follows the record and its order, set far past the file.
    stateLength.put(U::kSize + U::kOrderSize, 0xFFFFFF00u, 4);
    files.push_back({"officer state length", stateLength.data()});

    // In both modes each failed read must leave the field list, the dying list and every original
    // cell as they were.
    const int before = player->fieldUnits.GetCount();
    const int dying = TheBattleMap->dyingTroops->GetCount();
    for (const auto& [name, bytes] : files) {
        for (StageLoadMode mode : {StageLoadMode::Restore, StageLoadMode::Fresh}) {
            StageReader in(bytes, mode);
            EXPECT_EQ(ReadUnitGroup(in, {}, 1), nullptr) << name;
            EXPECT_FALSE(in.ok()) << name;
            EXPECT_EQ(player->fieldUnits.GetCount(), before) << name;
            EXPECT_EQ(TheBattleMap->dyingTroops->GetCount(), dying) << name;
            for (int x : {16, 17, 18, 19, 21})
                EXPECT_EQ(Occupants(x, 16), 1) << name << " cell " << x;
        }
    }
}

// Record sizes from the file header: a longer record keeps what fits and skips the rest, a
// shorter one (an older file) leaves the missing fields zero.
TEST_F(StageUnitsTest, RecordSizesOtherThanTheCurrentOnes) {
    Troop* t = Unit(player, 18, 18);
    const std::vector<uint8_t> bytes = Entry(*t);
    // The 4 bytes after the order are inserted first, so the later 8-byte insertion after the
    // record does not shift that position.
    std::vector<uint8_t> longer = bytes;
    longer.insert(longer.begin() + U::kSize + U::kOrderSize, 4, 0xAB);
    longer.insert(longer.begin() + U::kSize, 8, 0xCD);
    StageReader in(longer, StageLoadMode::Restore);
    // Header sizes of kSize + 8 and kOrderSize + 4: the reader keeps what fits and skips the extra
    // bytes, and the rewrite matches the original entry.
    Troop* back = Keep(ReadUnit(in, {U::kSize + 8, U::kOrderSize + 4}, 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(Entry(*back), bytes);

    // An older layout of 300 record bytes and 40 order bytes. homeCity and afloat lie past those
    // lengths and read as zero, while cellX lies within them and survives.
    std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + 300);
    shorter.insert(shorter.end(), bytes.begin() + U::kSize, bytes.begin() + U::kSize + 40);
    shorter.insert(shorter.end(), bytes.begin() + U::kSize + U::kOrderSize, bytes.end());
    StageReader old(shorter, StageLoadMode::Restore);
    Troop* oldUnit = Keep(ReadUnit(old, {300, 40}, 1));
    ASSERT_TRUE(oldUnit);
    EXPECT_EQ(old.remaining(), 0u);
    EXPECT_EQ(oldUnit->homeCity, 0);
    EXPECT_EQ(oldUnit->afloat, 0);
    EXPECT_EQ(oldUnit->cellX, 18);
}

// Indexes from a damaged file are checked: a soldier type far outside the table and a kingdom
// alert setting outside the four-entry tables.
TEST_F(StageUnitsTest, OutOfRangeIndexesFromTheFileAreHarmless) {
    // Kingdom alert 99 lies outside the four-entry tables; the fresh read is expected to use the
    // last entry, giving alert 6.
    trooptest::Battle::SetKingdomValue(player, kKingdomAlert, 99);
    Troop* t = Unit(player, 19, 19);
    const int32_t saneBase = t->baseType;
    std::vector<uint8_t> bytes = Entry(*t);
    StageBytes patched(bytes);
    // The base type and the words at record offsets 260 and 364 get huge or negative values; the
    // officer's person number sits after the record, the order, the state length, 56 state bytes
    // and the data length.
    patched.put(U::kBaseType, 0x7FFFFFF0, 4).put(260, 0x7FFFFFF0, 4).put(364, 0x80000000u, 4);
    patched.put(U::kSize + U::kOrderSize + 4 + 56 + 4 + L::kPersonNumber, 0x7FFFFFFF, 4);
    for (StageLoadMode mode : {StageLoadMode::Restore, StageLoadMode::Fresh}) {
        StageReader in(patched, mode);
        Troop* back = Keep(ReadUnit(in, {}, 1));
        ASSERT_TRUE(back);
        if (mode == StageLoadMode::Fresh) EXPECT_EQ(back->order->alert, 6) << "the last table entry";
    }
    EXPECT_EQ(saneBase, 1);
}

} // namespace

// A group's leader leads a unit when a stage file gives him: no stage file, and no save before
// saves kept the word, says otherwise. A save keeps the word of each troop it writes.
TEST_F(StageUnitsTest, ALeadersLedUnitWordComesFromASaveAndIsOneFromAnyOtherFile) {
    struct Case {
        const char* name;
        bool writtenBySave;
        StageLoadMode read;
        uint16_t ledUnit, leaderAfter, followerAfter;
    };
    // ledUnit is kept only when bytes written with freshStage 0 are read in Restore mode. Every
    // other case gives the leader 1 and the follower 0; bytes written with freshStage 1 cover both
    // a stage file and a save of an earlier version.
    const Case cases[] = {
        {"a save, a leader of no unit", true, StageLoadMode::Restore, 0, 0, 1},
        {"a save, a leader of a unit", true, StageLoadMode::Restore, 1, 1, 0},
        {"a save read as a stage", true, StageLoadMode::Fresh, 0, 1, 0},
        {"a save of an earlier version", false, StageLoadMode::Restore, 0, 1, 0},
        {"a stage file", false, StageLoadMode::Fresh, 0, 1, 0},
    };
    int row = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row += 3;
        Troop* leader = Unit(player, 2, row, 1);
        Troop* follower = Unit(player, 3, row, 3);
        leader->followers->Add(uintptr_t(follower));
        leader->ledUnit = c.ledUnit;
        // The follower gets the opposite value, so a value copied from the leader or a default one
        // would show.
        follower->ledUnit = uint16_t(c.ledUnit == 0 ? 1 : 0);
        const int32_t fresh = TheGameController->freshStage;
        // freshStage is changed only while writing and then put back, so the read runs under the
        // original setting.
        TheGameController->freshStage = c.writtenBySave ? 0 : 1;
        const std::vector<uint8_t> bytes = Group(*leader);
        TheGameController->freshStage = fresh;
        StageReader in(bytes, c.read);
        Troop* back = Keep(ReadUnitGroup(in, {}, 1));
        ASSERT_TRUE(back && back->followers && back->followers->GetCount() == 1);
        EXPECT_EQ(back->ledUnit, c.leaderAfter);
        EXPECT_EQ(reinterpret_cast<Troop*>(back->followers->GetAt(0))->ledUnit, c.followerAfter);
    }
}
