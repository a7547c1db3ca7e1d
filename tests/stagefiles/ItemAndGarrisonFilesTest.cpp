/*
 * Tests the map-item and garrison stage files. They write records with StageWriter, read them back
 * with StageReader, check that the bytes survive a round trip unchanged, and check what happens
 * when the input is damaged. MapItemsTest keeps heap MapObjects in a LinkList as uintptr_t values;
 * tests call TearDown part-way through to free them, so each read starts from an empty list.
 * GarrisonFileTest builds two kingdoms, three cities and two sub-castles, and Populate fills them
 * with garrison groups. Write serializes them through the battle map's stage set, and Empty
 * deletes every troop so a later ReadGarrisons fills empty containers.
 */
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "stagefiles/GarrisonFile.h"
#include "stagefiles/ItemFile.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageUnits.h"
#include "stagefiles/StageWriter.h"
#include "support/StageBytes.h"
#include "troops/TroopFixture.h"
#include "world/MapObject.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using testsupport::StageBytes;

namespace {

class MapItemsTest : public ::testing::Test {
protected:
    // ItemCount is global, so it is reset before each test; Populate in the garrison fixture
    // lowers it to 10.
    void SetUp() override { ItemCount = 500; }
    // Tests call this several times, as does gtest at the end; RemoveAll leaves the list empty, so
    // a second call deletes nothing twice.
    void TearDown() override {
        for (uintptr_t v = items.First(); v != 0; v = items.Next())
            delete reinterpret_cast<MapObject*>(v);
        items.RemoveAll();
    }
    // Ownership of the new MapObject passes to items, whose TearDown deletes it.
    MapObject* Item(int id, int x, int y) {
        auto* m = new MapObject(id, 1, 1, x, y);
        items.Add(uintptr_t(m));
        return m;
    }
    // Keeps list order, which the tests read as record order: read[0] is the first record read.
    std::vector<MapObject*> List() {
        std::vector<MapObject*> out;
        for (uintptr_t v = items.First(); v != 0; v = items.Next())
            out.push_back(reinterpret_cast<MapObject*>(v));
        return out;
    }

    trooptest::Battle battle;
    // Holds MapObject pointers cast to uintptr_t; a value of 0 ends iteration.
    LinkList items;
};

TEST_F(MapItemsTest, ItemsRoundTripAndIdZeroIsNeitherWrittenNorRead) {
    Item(7, 3, 4);
    Item(12, 10, 20)->itemId = 0; // an item that names nothing
    Item(30, 39, 39);
    Item(5, 0, 1);
    StageWriter out;
    WriteMapItems(out, items);
    // Traced: 12 is the record size in bytes (three words) and 3 is the count once the id-0 item
    // at (10,20) is dropped, followed by (7,3,4), (30,39,39) and (5,0,1).
    const std::vector<uint8_t> expected =
        StageBytes().tag("Item    Data").words({12, 3, 7, 3, 4, 30, 39, 39, 5, 0, 1}).data();
    ASSERT_EQ(out.bytes(), expected);
    // Frees the written items, so what follows comes only from the read.
    TearDown();

    StageReader in(out.bytes(), StageLoadMode::Restore);
    ASSERT_TRUE(ReadMapItems(in, items));
    const auto read = List();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1]->itemId, 30);
    EXPECT_EQ(read[1]->cellX, 39);
    EXPECT_EQ(read[1]->cellY, 39);
    // Reading also places each item on its battle map cell, here (3,4).
    EXPECT_EQ(TheBattleMap->GetCellObject(3, 4), read[0]);
    StageWriter again;
    WriteMapItems(again, items);
    // Writing the read list again must give the original bytes.
    EXPECT_EQ(again.bytes(), out.bytes());

    // An id-0 record in the file creates nothing; an empty list is the 20-byte header.
    TearDown();
    // One 12-byte record with id 0 at (5,5), read in Fresh mode.
    const std::vector<uint8_t> idZero = StageBytes().tag("Item    Data").words({12, 1, 0, 5, 5}).data();
    StageReader zero(idZero, StageLoadMode::Fresh);
    ASSERT_TRUE(ReadMapItems(zero, items));
    EXPECT_EQ(items.GetCount(), 0);
    EXPECT_EQ(TheBattleMap->GetCellObject(5, 5), nullptr);
    StageWriter empty;
    WriteMapItems(empty, items);
    // 20 bytes is the 12-byte tag plus the size and count words with no records.
    EXPECT_EQ(empty.size(), 20u);
}

TEST_F(MapItemsTest, ItemsOffTheMapAreSkipped) {
    // The test map has 40 columns and 40 unit rows.
    const int cells[][2] = {{-1, 5}, {5, -1}, {40, 5}, {5, 40}, {39, 39}};
    StageBytes file;
    file.tag("Item    Data").words({12, 5});
    for (const auto& c : cells)
        file.words({9, uint32_t(c[0]), uint32_t(c[1])});
    StageReader in(file.data(), StageLoadMode::Restore);
    ASSERT_TRUE(ReadMapItems(in, items));
    const auto read = List();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->cellX, 39);
}

TEST_F(MapItemsTest, DamagedItemFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        int count;
        int lastY;
    };
    // Traced: size 16 gives records (4,1,2,99) and (6,3,4,99), kept as y 2 and 4. Size 8 gives
    // (4,1) and (6,3) with y left 0. A count of 0x7fffffff finds only one record. 0xffffffff is a
    // negative count. A bare "Item" tag has no size or count.
    const Case cases[] = {
        // Longer records keep their first 12 bytes; shorter ones leave the rest zero.
        {"longer records", StageBytes().tag("Item    Data").words({16, 2, 4, 1, 2, 99, 6, 3, 4, 99}).data(),
         true, 2, 4},
        {"shorter records", StageBytes().tag("Item    Data").words({8, 2, 4, 1, 6, 3}).data(), true, 2, 0},
        {"count past the end", StageBytes().tag("Item    Data").words({12, 0x7fffffff, 4, 1, 2}).data(),
         false, 0, 0},
        {"negative count", StageBytes().tag("Item    Data").words({12, 0xffffffff}).data(), false, 0, 0},
        {"no header", StageBytes().tag("Item").data(), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the items the previous case created.
        TearDown();
        StageReader in(c.bytes, StageLoadMode::Restore);
        EXPECT_EQ(ReadMapItems(in, items), c.ok);
        const auto read = List();
        // A failed read leaves no partial records behind.
        ASSERT_EQ(int(read.size()), c.count);
        if (c.count) {
            EXPECT_EQ(read.back()->cellY, c.lastY);
        }
    }
}

class GarrisonFileTest : public ::testing::Test {
protected:
    // Kingdom a owns city1 and city2, and kingdom b owns city3; sub1 hangs off city1 and sub2 off
    // city3.
    void SetUp() override {
        a = battle.AddKingdom(1, true);
        b = battle.AddKingdom(2);
        city1 = battle.AddCity(a, 5, 5);
        city2 = battle.AddCity(a, 15, 5);
        city3 = battle.AddCity(b, 25, 5);
        sub1 = Sub(city1);
        sub2 = Sub(city3);
    }
    // Adds the new sub-castle to the city's subCastles list; Empty never deletes sub-castles.
    SubCastle* Sub(City* c) {
        auto* s = new SubCastle(0);
        c->subCastles.Add(uintptr_t(s));
        return s;
    }
    // A troop kept inside: out of the field list and off the map.
    Troop* Inside(Kingdom* k, int x, int y, int16_t garrison) {
        // AddTroop puts the troop on the kingdom's field list, and the next line takes it off
        // again; garrison is 1 for a city's units and 2 for a sub-castle's, the values the reader
        // assigns by place.
        Troop* t = battle.AddTroop(k, x, y);
        k->fieldUnits.RemoveValue(uintptr_t(t));
        t->garrison = garrison;
        return t;
    }
    // Builds in city1 a leader with two followers and a paired troop, plus a lone unit. sub1 gets
    // one unit, a leader with one follower, and a keeper carrying item 3. city3 gets one unit of
    // kingdom b.
    void Populate() {
        Troop* lead = Inside(a, 6, 6, 1);
        // The followers list must already exist, because the loop below adds to it.
        ASSERT_NE(lead->followers, nullptr);
        for (int i = 0; i < 2; ++i) {
            Troop* f = Inside(a, 7 + i, 6, 1);
            f->leader = lead;
            lead->followers->Add(uintptr_t(f));
        }
        lead->pairedTroop = Inside(a, 9, 6, 1);
        lead->pairedTroop->leader = lead;
        a->fieldUnits.Add(uintptr_t(lead->pairedTroop)); // as the reader leaves it
        city1->units.Add(uintptr_t(lead));
        city1->units.Add(uintptr_t(Inside(a, 10, 6, 1)));
        sub1->units.Add(uintptr_t(Inside(a, 11, 6, 2)));
        // The sub-castle holds its leader and his escort, as the reader leaves them.
        sub1->leader = Inside(a, 12, 6, 2);
        subFollower = Inside(a, 16, 6, 2);
        subFollower->leader = sub1->leader;
        sub1->leader->followers->Add(uintptr_t(subFollower));
        sub1->keeper = Inside(a, 13, 6, 2);
        sub1->keeper->carried = new LinkList;
        // ItemTable slot 3 is pointed at the fixture's zeroed 192-byte buffer, and ItemCount is
        // set to 10, before item id 3 goes into the keeper's carried list.
        ItemTable[3] = item.data();
        ItemCount = 10;
        sub1->keeper->carried->Add(3);
        city3->units.Add(uintptr_t(Inside(b, 14, 6, 1)));
    }
    // Static: it works only through the global TheBattleMap and its stageSet.
    static std::vector<uint8_t> Write() {
        StageWriter out;
        WriteGarrisons(out, *TheBattleMap->stageSet);
        return out.bytes();
    }
    // Takes every garrison out of the world and deletes it.
    void Empty() {
        for (City* c : {city1, city2, city3}) {
            for (uintptr_t v = c->units.First(); v != 0; v = c->units.Next())
                DeleteGroup(reinterpret_cast<Troop*>(v));
            c->units.RemoveAll();
        }
        for (SubCastle* s : {sub1, sub2}) {
            for (LinkList* list : {&s->units, &s->secondUnits}) {
                for (uintptr_t v = list->First(); v != 0; v = list->Next())
                    delete reinterpret_cast<Troop*>(v);
                list->RemoveAll();
            }
            if (s->leader) DeleteGroup(s->leader);
            s->leader = nullptr;
            delete s->keeper;
            s->keeper = nullptr;
        }
        for (Kingdom* k : {a, b}) {
            for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next())
                delete reinterpret_cast<Troop*>(v);
            k->fieldUnits.RemoveAll();
        }
    }
    // Deletes the followers, then the leader; a paired troop is not reached here and is freed
    // through its kingdom's fieldUnits.
    static void DeleteGroup(Troop* t) {
        if (t->followers)
            for (uintptr_t v = t->followers->First(); v != 0; v = t->followers->Next())
                delete reinterpret_cast<Troop*>(v);
        delete t;
    }
    void TearDown() override { Empty(); }

    trooptest::Battle battle;
    // Zeroed buffer that backs ItemTable[3] while this fixture lives.
    std::array<uint8_t, 192> item{};
    Kingdom *a = nullptr, *b = nullptr;
    City *city1 = nullptr, *city2 = nullptr, *city3 = nullptr;
    SubCastle *sub1 = nullptr, *sub2 = nullptr;
    Troop* subFollower = nullptr;
};

TEST_F(GarrisonFileTest, RestoredGarrisonsWriteBackTheSameBytes) {
    Populate();
    const auto bytes = Write();
    // The read below must rebuild everything from the bytes alone.
    Empty();
    // A record that says "on the field" still comes back inside.
    StageReader in(bytes, StageLoadMode::Restore);
    ASSERT_TRUE(ReadGarrisons(in, *TheBattleMap->stageSet));
    // The read consumes every byte, including the tail after the blocks.
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(Write(), bytes);

    ASSERT_EQ(city1->units.GetCount(), 2);
    EXPECT_EQ(city1->unitCount, 2);
    auto* lead = reinterpret_cast<Troop*>(city1->units.First());
    ASSERT_NE(lead->followers, nullptr);
    EXPECT_EQ(lead->followers->GetCount(), 2);
    ASSERT_NE(lead->pairedTroop, nullptr);
    EXPECT_EQ(lead->garrison, 1);
    EXPECT_EQ(city2->units.GetCount(), 0);
    EXPECT_EQ(city3->units.GetCount(), 1);
    EXPECT_EQ(reinterpret_cast<Troop*>(city3->units.First())->owner, 2);
    ASSERT_EQ(sub1->units.GetCount(), 1);
    // The sub-castle's stored unit count is set along with its list.
    EXPECT_EQ(sub1->Int(SubCastleLayout::kUnitCount), 1);
    EXPECT_EQ(reinterpret_cast<Troop*>(sub1->units.First())->garrison, 2);
    ASSERT_NE(sub1->leader, nullptr);
    EXPECT_EQ(sub1->leader->garrison, 2);
    // The leader and his follower stay inside, the sub-castle's, in no kingdom's troop list.
    EXPECT_EQ(a->fieldUnits.Find(uintptr_t(sub1->leader)), 0u);
    // Find returning 0 above means absent from the field list.
    ASSERT_EQ(sub1->leader->followers->GetCount(), 1);
    const uintptr_t follower = sub1->leader->followers->First();
    EXPECT_EQ(a->fieldUnits.Find(follower), 0u);
    EXPECT_EQ(reinterpret_cast<Troop*>(follower)->garrison, 2);
    ASSERT_NE(sub1->keeper, nullptr);
    ASSERT_NE(sub1->keeper->carried, nullptr);
    EXPECT_EQ(sub1->keeper->carried->First(), 3u);
    EXPECT_EQ(sub2->leader, nullptr);
    EXPECT_EQ(sub2->keeper, nullptr);
    // Nothing kept inside stands on a map cell.
    for (int x = 6; x <= 14; ++x)
        EXPECT_EQ(TheBattleMap->FirstObjectAt(x, 6), 0u) << x;
}

TEST_F(GarrisonFileTest, GarrisonWordsComeFromTheirPlaceNotTheRecord) {
    Populate();
    // Swaps the garrison words before writing, so the assertions show the reader ignores them for
    // city and sub-castle units.
    for (uintptr_t v = city1->units.First(); v != 0; v = city1->units.Next())
        reinterpret_cast<Troop*>(v)->garrison = 2;
    reinterpret_cast<Troop*>(sub1->units.First())->garrison = 1;
    sub1->leader->garrison = 1;
    const auto bytes = Write();
    Empty();
    StageReader in(bytes, StageLoadMode::Restore);
    ASSERT_TRUE(ReadGarrisons(in, *TheBattleMap->stageSet));
    for (uintptr_t v = city1->units.First(); v != 0; v = city1->units.Next())
        EXPECT_EQ(reinterpret_cast<Troop*>(v)->garrison, 1);
    // Sub-castle units come back with 2 even though 1 was written.
    EXPECT_EQ(reinterpret_cast<Troop*>(sub1->units.First())->garrison, 2);
    EXPECT_EQ(sub1->leader->garrison, 2);
    // The item-holding unit keeps its record's word.
    EXPECT_EQ(sub1->keeper->garrison, 2);
}

TEST_F(GarrisonFileTest, PlainUnitsAreReadAndDropped) {
    // Two plain units of city 1, standing on a field cell in their records.
    Troop* t1 = battle.AddTroop(a, 20, 20);
    Troop* t2 = battle.AddTroop(a, 20, 20);
    StageWriter units;
    WriteUnit(units, *t1);
    WriteUnit(units, *t2);
    Empty();
    // Layout traced: the tag, the header words 372 and 48, then city1 with 0 groups, 2 plain units
    // and their records. Then come sub-castle 1's three words, city 2's two and city 3's two, then
    // sub-castle 2's three, so each sub-castle block follows its city's.
    const std::vector<uint8_t> file = StageBytes()
                                          .tag("Soldier2Data")
                                          .words({372, 48})
                                          .words({0, 2})
                                          .bytes(units.bytes())
                                          .words({0, 0, 0}) // sub-castle 1: no groups, both flags 0
                                          .words({0, 0})    // city 2
                                          .words({0, 0})    // city 3
                                          .words({0, 0, 0}) // sub-castle 2
                                          .data();
    StageReader in(file, StageLoadMode::Restore);
    ASSERT_TRUE(ReadGarrisons(in, *TheBattleMap->stageSet));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(city1->units.GetCount(), 0);
    // The plain units end up in no city list, no field list and on no map cell.
    EXPECT_EQ(a->fieldUnits.GetCount(), 0);
    EXPECT_EQ(TheBattleMap->FirstObjectAt(20, 20), 0u);
}

TEST_F(GarrisonFileTest, DamagedGarrisonFilesStopWithoutLeavingHalfGroups) {
    Populate();
    const auto whole = Write();
    Empty();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // 16 bytes ends inside the header, 600 inside the first group, and dropping the last 4 bytes
    // loses the final flag. 0x7ffffff0 is a group count no file can hold, and 0xfffffffe is a
    // plain count of -2.
    std::vector<Case> cases = {
        {"cut in the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 16)},
        {"cut inside the first group", std::vector<uint8_t>(whole.begin(), whole.begin() + 600)},
        {"cut before the last flag", std::vector<uint8_t>(whole.begin(), whole.end() - 4)},
        {"huge group count", StageBytes().tag("Soldier2Data").words({372, 48, 0x7ffffff0}).data()},
        {"negative plain count", StageBytes().tag("Soldier2Data").words({372, 48, 0, 0xfffffffe}).data()},
    };
    // Every case must return false; whatever was read must still be whole groups.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageReader in(c.bytes, StageLoadMode::Restore);
        EXPECT_FALSE(ReadGarrisons(in, *TheBattleMap->stageSet));
        // Whatever was read whole is consistent: every city unit is a complete group inside.
        for (uintptr_t v = city1->units.First(); v != 0; v = city1->units.Next())
            EXPECT_EQ(reinterpret_cast<Troop*>(v)->garrison, 1);
        // A failed read may still have added whole groups, so they are freed before the next case.
        Empty();
    }
}

// The persons of a sub-castle (the people staying at an inn, a unit taken in there) follow the
// cities' blocks; a save of an earlier version ends before them and opens its inns empty.
TEST_F(GarrisonFileTest, SubCastlesPersonsComeBackFromBehindTheBlocks) {
    // blocks is the full size minus the 12-byte tag and the two 4-byte person counts, which leaves
    // the bytes up to the end of the last block.
    Populate();
    // With no persons the file ends with the tag and a count of 0 for each of the two sub-castles.
    const size_t blocks = Write().size() - 12 - 2 * 4;
    // Persons go into secondUnits, separate from the sub-castle's garrison units.
    Troop* traveller = Inside(a, 15, 6, 2);
    sub1->secondUnits.Add(uintptr_t(traveller));
    // Another side's unit taken in at the second kingdom's inn keeps its own side there.
    sub2->secondUnits.Add(uintptr_t(Inside(a, 17, 6, 2)));
    sub2->secondUnits.Add(uintptr_t(Inside(b, 18, 6, 2)));
    const auto bytes = Write();
    // Three persons must add at least 372 bytes each after the tag and the two counts.
    ASSERT_GT(bytes.size(), blocks + 12 + 8 + 3 * 372);
    // The persons tag starts right where the blocks end.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(blocks), bytes.begin() + long(blocks) + 12),
              StageBytes().tag("Persons Data").data());
    Empty();

    StageReader in(bytes, StageLoadMode::Restore);
    ASSERT_TRUE(ReadGarrisons(in, *TheBattleMap->stageSet));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(Write(), bytes);
    ASSERT_EQ(sub1->secondUnits.GetCount(), 1);
    ASSERT_EQ(sub2->secondUnits.GetCount(), 2);
    EXPECT_EQ(sub1->Int(SubCastleLayout::kSecondCount), 1);
    EXPECT_EQ(sub2->Int(SubCastleLayout::kSecondCount), 2);
    const auto* person = reinterpret_cast<Troop*>(sub1->secondUnits.First());
    EXPECT_EQ(person->garrison, 2);
    EXPECT_EQ(person->owner, a->nationIndex);
    EXPECT_EQ(reinterpret_cast<Troop*>(sub2->secondUnits.First())->owner, a->nationIndex);
    // Kept inside: in no kingdom's troop list and on no map cell.
    for (Kingdom* k : {a, b})
        for (SubCastle* s : {sub1, sub2})
            for (uintptr_t v = s->secondUnits.First(); v != 0; v = s->secondUnits.Next())
                EXPECT_EQ(k->fieldUnits.Find(v), 0u);
    for (int x = 15; x <= 18; ++x)
        EXPECT_EQ(TheBattleMap->FirstObjectAt(x, 6), 0u) << x;
    Empty();

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        int persons;
    };
    std::vector<uint8_t> otherTail(bytes.begin(), bytes.end());
    // Changing the tag's first byte makes the tail another kind of data; the reader then stops,
    // returns true and reads no persons.
    otherTail[blocks] = 'X';
    // persons -1 means the count is not checked, because a cut read returns false.
    const Case cases[] = {
        {"an earlier save, ending with the blocks",
         std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(blocks)), true, 0},
        {"a tail of another kind", otherTail, true, 0},
        {"cut inside the persons", std::vector<uint8_t>(bytes.begin(), bytes.end() - 100), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageReader again(c.bytes, StageLoadMode::Restore);
        EXPECT_EQ(ReadGarrisons(again, *TheBattleMap->stageSet), c.ok);
        // In all three cases the blocks before the persons were read whole.
        EXPECT_EQ(sub1->units.GetCount(), 1) << "the blocks before the persons";
        if (c.persons >= 0) {
            EXPECT_EQ(sub1->secondUnits.GetCount() + sub2->secondUnits.GetCount(), c.persons);
        }
        Empty();
    }
}

} // namespace

namespace {

// A stray owner byte in a record cannot hand a garrison group, or its paired troop, to another
// kingdom or to none.
TEST_F(GarrisonFileTest, GroupsBelongToTheKingdomTheyAreFiledUnder) {
    // 77 matches neither kingdom; the reader must take the owner from city3's kingdom.
    Troop* t = Inside(b, 14, 6, 1);
    t->owner = 77;
    t->pairedTroop = Inside(b, 15, 6, 1);
    t->pairedTroop->leader = t;
    b->fieldUnits.Add(uintptr_t(t->pairedTroop));
    city3->units.Add(uintptr_t(t));
    // The paired troop is on b's field list, as the reader leaves it.
    const auto bytes = Write();
    Empty();
    StageReader in(bytes, StageLoadMode::Restore);
    ASSERT_TRUE(ReadGarrisons(in, *TheBattleMap->stageSet));
    ASSERT_EQ(city3->units.GetCount(), 1);
    auto* back = reinterpret_cast<Troop*>(city3->units.First());
    // 2 is the number kingdom b was created with.
    EXPECT_EQ(back->owner, 2);
    ASSERT_NE(back->pairedTroop, nullptr);
    // The paired troop goes back to the filing kingdom's field list, not to owner 77's.
    EXPECT_EQ(b->fieldUnits.First(), uintptr_t(back->pairedTroop));
}

// A castle may hold another side's units: a general taken prisoner in its sub-castle, a unit of
// the castle's old owner in its list. Each comes back on his own side, not the castle's.
TEST_F(GarrisonFileTest, AnotherSidesUnitsInsideKeepTheirSide) {
    // Kingdom a's units placed in b's city3 and sub2, so each record's own side must survive the
    // read.
    city3->units.Add(uintptr_t(Inside(a, 14, 6, 1)));
    sub2->units.Add(uintptr_t(Inside(a, 15, 6, 2)));
    const auto bytes = Write();
    Empty();
    StageReader in(bytes, StageLoadMode::Restore);
    ASSERT_TRUE(ReadGarrisons(in, *TheBattleMap->stageSet));
    ASSERT_EQ(city3->units.GetCount(), 1);
    ASSERT_EQ(sub2->units.GetCount(), 1);
    // The owner comes from the unit, not from the castle's kingdom.
    EXPECT_EQ(reinterpret_cast<Troop*>(city3->units.First())->owner, a->nationIndex);
    EXPECT_EQ(reinterpret_cast<Troop*>(sub2->units.First())->owner, a->nationIndex);
}

} // namespace
