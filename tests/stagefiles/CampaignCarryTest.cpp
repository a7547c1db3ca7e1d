// What a campaign carries from one stage to the next: the pass record of the player's ordinary
// generals and the player's camp city.
#include "records/PassRecordTable.h"
#include "stagefiles/PassRecordFile.h"
#include "stagefiles/PlayerCityFile.h"
#include "support/TempFolder.h"
#include "tests/stagefiles/MainStageFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <filesystem>

using namespace mainstagetest;
namespace fs = std::filesystem;

namespace {

using L = OfficerLayout;

// Reads the four bytes at offset in the person's pass record as an int, copied with memcpy since
// the entry is a byte array. A person with no entry gives 0, the same as a stored zero.
int32_t EntryInt(int32_t person, uint32_t offset) {
    const uint8_t* e = PassRecords().Find(person);
    int32_t v = 0;
    if (e) std::memcpy(&v, e + offset, 4);
    return v;
}

// PassRecords() is one table shared by every test, and saving and loading both work on it, so each
// test starts and ends with it empty.
class PassRecordFileTest : public ::testing::Test {
protected:
    void SetUp() override { PassRecords().Clear(); }
    void TearDown() override { PassRecords().Clear(); }

    // A general of the player's field units with its person number.
    Troop* General(int32_t person, int32_t famous = 0) {
        // A general at cell 5,5 of kingdom w.a with level 4, the level the carry test reads back
        // for person 300.
        Troop* t = w.battle.AddTroop(w.a, 5, 5);
        t->officer->Set(L::kPersonNumber, person);
        t->officer->Set(L::kFamous, famous);
        t->officer->Set(L::kLevel, 4);
        return t;
    }
    MainWorld w;
};

} // namespace

// Only 0 to 99 have a name, padded to two digits; 100 and -1 give an empty string.
TEST(PassFileName, TwoDigitsOfTheNumber) {
    EXPECT_EQ(PassFileName(17), ".\\Save\\Pass17.gen");
    EXPECT_EQ(PassFileName(0), ".\\Save\\Pass00.gen");
    EXPECT_EQ(PassFileName(100), "");
    EXPECT_EQ(PassFileName(-1), "");
}

TEST_F(PassRecordFileTest, AVictoryOnMap17IsReadWhenMap18Loads) {
    // The link 17 makes the save write Save/Pass17.gen.
    w.battle.stage->SetColumn(StageBlockLayout::kMapLink, 17);
    Troop* plain = General(300);
    General(301, 1); // famous: never carried
    // Ten followers: the first eight are named in the escort fields.
    for (int i = 0; i < 10; ++i) {
        Troop* f = w.battle.AddTroop(w.a, 6, 5, 1, 3);
        f->officer->Set(L::kPersonNumber, 400 + i);
        f->leader = plain;
        plain->followers->Add(uintptr_t(f));
    }
    Troop* inCity = General(302);
    w.a->fieldUnits.RemoveValue(uintptr_t(inCity));
    w.city1->units.Add(uintptr_t(inCity));
    // A fallen officer of the dead list stays behind.
    Troop* fallen = General(303);
    // The dead list's record for 303 has level -1 while its troop has 4; the -1 is what comes back
    // after loading.
    auto* dead = new OfficerRecord(kIndexA, -1);
    dead->Set(L::kPersonNumber, 303);
    dead->Set(L::kLevel, -1);
    // The list is made here when the map has none yet.
    if (!TheBattleMap->deadOfficers) TheBattleMap->deadOfficers = new LinkList;
    TheBattleMap->deadOfficers->Add(uintptr_t(dead));
    // The other kingdom's generals are not the player's.
    w.battle.AddTroop(w.b, 9, 9)->officer->Set(L::kPersonNumber, 310);
    (void)fallen;

    TemplateTables tables;
    tables.SavePassRecord();
    EXPECT_EQ(PassRecords().Find(300), nullptr) << "the table is let go once written";
    const auto bytes = StageReader::ReadFile("Save/Pass17.gen");
    ASSERT_TRUE(bytes);
    // An 8-byte header and three 432-byte records: 300, 302 in the city and 303 from the dead
    // list. The famous 301, the other kingdom's 310 and the followers add none.
    EXPECT_EQ(bytes->size(), 8u + 3 * 432);
    // The header's first byte is the count, 3.
    EXPECT_EQ((*bytes)[0], 3);

    // Map 18 reads the file of the map before it, 17.
    w.battle.stage->SetColumn(StageBlockLayout::kMapLink, 18);
    // The dead list is emptied and its record freed before loading, so what is read comes only
    // from the file.
    TheBattleMap->deadOfficers->RemoveAll();
    delete dead;
    ASSERT_EQ(tables.LoadPassRecord(), 1);
    EXPECT_EQ(tables.passRecordCount, 3);
    for (int32_t person : {300, 302, 303})
        EXPECT_NE(PassRecords().Find(person), nullptr) << person;
    EXPECT_EQ(PassRecords().Find(301), nullptr);
    EXPECT_EQ(PassRecords().Find(310), nullptr);
    EXPECT_EQ(EntryInt(300, L::kLevel), 4);
    EXPECT_EQ(EntryInt(303, L::kLevel), -1);
    // Eight escort fields of four bytes hold 400 to 407; followers 408 and 409 are not named.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(EntryInt(300, L::kEscorts + 4 * i), 400 + i) << i;
}

TEST_F(PassRecordFileTest, TheFirstMapOfTheChosenActStartsEmpty) {
    // A pass file of map 22 is there.
    const int32_t person = 50;
    // Entry gives person 50 an entry, with its person number set, to be written into Pass22.gen.
    std::memcpy(PassRecords().Entry(person) + L::kPersonNumber, &person, 4);
    w.battle.stage->SetColumn(StageBlockLayout::kMapLink, 22);
    TemplateTables tables;
    tables.SavePassRecord();
    ASSERT_TRUE(fs::exists("Save/Pass22.gen"));
    struct Case {
        int32_t act;
        int result;
        bool carried;
    };
    // With act 1, map 23 counts as the first map of the act, reads nothing and returns 0. With act
    // 0 it reads Pass22.gen and returns 1. The act-1 case leaves the file in place for the act-0
    // case.
    for (const Case k : {Case{1, 0, false}, Case{0, 1, true}}) {
        SCOPED_TRACE(k.act);
        // Entry 60, put in before each load, shows the table is emptied whether or not a file is
        // read.
        PassRecords().Entry(60);
        TheGameController->actIndex = k.act;
        w.battle.stage->SetColumn(StageBlockLayout::kMapLink, 23);
        EXPECT_EQ(tables.LoadPassRecord(), k.result);
        EXPECT_EQ(PassRecords().Find(50) != nullptr, k.carried);
        EXPECT_EQ(PassRecords().Find(60), nullptr) << "the table is emptied either way";
    }
    // Without a file the table keeps what it holds.
    PassRecords().Entry(61);
    // Map 40 looks for Pass39.gen, which is not there. The load returns 0 and, unlike the
    // act-start case, leaves entry 61 in the table.
    w.battle.stage->SetColumn(StageBlockLayout::kMapLink, 40);
    EXPECT_EQ(tables.LoadPassRecord(), 0);
    EXPECT_NE(PassRecords().Find(61), nullptr);
    // A damaged stage's negative link names no earlier stage, however far below zero it lies.
    for (const int32_t link : {-1, INT32_MIN}) {
        w.battle.stage->SetColumn(StageBlockLayout::kMapLink, link);
        EXPECT_EQ(tables.LoadPassRecord(), 0) << link;
        EXPECT_NE(PassRecords().Find(61), nullptr) << link;
    }
}

TEST(PassRecordBytes, DamagedFilesLeaveAnEmptyTable) {
    // Builds a pass file: a count, a record size and one record per person, each record's bytes
    // set to 7 except for the person number.
    auto file = [](int32_t count, uint32_t size, std::vector<int32_t> persons) {
        StageWriter out;
        out.i32(count);
        out.u32(size);
        for (int32_t p : persons) {
            std::vector<uint8_t> record(size, 7);
            std::memcpy(record.data() + L::kPersonNumber, &p, 4);
            out.Bytes(record.data(), record.size());
        }
        return out.bytes();
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t result;
    };
    // A repeated person counts twice in the result, the later record replacing the earlier. Person
    // 599 is read and 600 is not. Three counted records with one present, a 16-byte record with no
    // room for the person, a negative count or a two-byte file all give -1.
    const Case cases[] = {
        {"two records", file(2, 432, {5, 599}), 2},
        {"a repeated person replaces", file(2, 432, {5, 5}), 2},
        {"larger records keep their first 432 bytes", file(1, 500, {8}), 1},
        {"a person outside the table", file(2, 432, {5, 600}), -1},
        {"a negative person", file(1, 432, {-1}), -1},
        {"more records than bytes", file(3, 432, {5}), -1},
        {"a record too short for the person", file(1, 16, {}), -1},
        {"a negative count", file(-1, 432, {}), -1},
        {"no header", {1, 0}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Entry 1 is put in before each read, so a failing read is seen to empty the whole table,
        // not just leave it unfilled.
        PassRecords().Entry(1);
        EXPECT_EQ(ReadPassRecordBytes(k.bytes, PassRecords()), k.result);
        if (k.result < 0)
            for (int32_t p = 0; p < PassRecordTable::kEntries; ++p)
                ASSERT_EQ(PassRecords().Find(p), nullptr) << p;
    }
    // This test has no fixture, so it clears the shared table itself.
    PassRecords().Clear();
}

TEST(PlayerCityFile, NamesRunFromStage11To48) {
    EXPECT_STREQ(PlayerCityFileName(11), "Virtual11.castle");
    EXPECT_STREQ(PlayerCityFileName(48), "Virtual48.castle");
    // Stages 10 and 49, just outside 11 to 48, have no camp file name.
    EXPECT_EQ(PlayerCityFileName(10), nullptr);
    EXPECT_EQ(PlayerCityFileName(49), nullptr);
}

TEST(PlayerCityFile, ACampSavedOnStage17IsFoundByStage18) {
    MainWorld w;
    TemplateTables tables;
    // Stage 17 names the camp file Virtual17.castle.
    TheGameController->campaignStage = 17;
    w.city2->SetText(CityLayout::kName, 20, "Camp");
    ASSERT_TRUE(tables.SaveCastleFile(w.city2));
    EXPECT_EQ(w.city2->id, 255) << "the city in the game takes the camp's id too";
    ASSERT_TRUE(fs::exists("Virtual17.castle"));

    const int32_t citiesBefore = TheBattleMap->cityCount;
    TheGameController->campaignStage = 18;
    auto camp = std::make_unique<City>(0);
    // With 0 the stage's own camp, Virtual18.castle, is looked for and is not there. With 1 the
    // camp of the stage before, Virtual17.castle, is read into camp and becomes tables.playerCity.
    EXPECT_FALSE(tables.LoadCastleFile(camp.get(), 0)) << "stage 18 has no camp of its own yet";
    ASSERT_TRUE(tables.LoadCastleFile(camp.get(), 1));
    EXPECT_EQ(tables.playerCity, camp.get());
    EXPECT_EQ(camp->Text(CityLayout::kName, 20), "Camp");
    EXPECT_EQ(TheBattleMap->cityCount, citiesBefore) << "the camp takes no place in the map's tables";
    EXPECT_EQ(TheBattleMap->CityById(255), nullptr);

    // The first stage of an act carries no camp; nor do stages outside the files.
    for (int stage : {23, 11, 35, 60}) {
        TheGameController->campaignStage = uint8_t(stage);
        EXPECT_FALSE(tables.LoadCastleFile(camp.get(), 1)) << stage;
    }
    TheGameController->campaignStage = 60;
    // Stage 60 has no file name, so the save fails.
    EXPECT_FALSE(tables.SaveCastleFile(w.city1));
}
