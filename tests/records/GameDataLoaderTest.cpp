/*
 * Tests LoadGameData, which reads the footprint code tables and then the ini tables into a
 * ScenarioData's lists and into global record, age and footprint tables. It reports whether the
 * data loaded, a table was missing, or a table was damaged. The footprints are read first. Among
 * the ini tables, generals come before cities, and soldier types come before skills, items and
 * ages. The fixture clears every global table, starts an error log run and makes a fresh
 * ScenarioData, so looping tests call SetUp again between cases. PutAll writes a small complete
 * data set into the temp folder. Tests then overwrite or delete single files to reach the missing,
 * damaged, oversized and over-capacity paths.
 */
#include "records/GameDataLoader.h"

#include "engine/ByteReader.h"
#include "fuzz/seeds/builders/GameDataFixtures.h"
#include "fuzz/seeds/builders/RecordTableReset.h"
#include "records/AgeTable.h"
#include "records/City.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/ScenarioData.h"
#include "records/SkillRecord.h"
#include "records/SoldierTypeRecord.h"
#include "records/SubCastle.h"
#include "support/ErrorLogRun.h"
#include "support/TempFolder.h"
#include "world/FootprintPattern.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace gamedata;
using L = OfficerLayout;

namespace {

class GameDataLoaderTest : public ::testing::Test {
protected:
    // The loader fills global tables that outlive one load, so they must be emptied here. The
    // tests that loop over cases rely on calling this again.
    void SetUp() override {
        ClearRecordTables();
        ClearAgeTable();
        Footprints().Clear();
        StartErrorLogRun();
        scenario = std::make_unique<ScenarioData>();
    }
    void TearDown() override {
        scenario.reset();
        ClearAgeTable();
        Footprints().Clear();
    }

    void Put(const std::string& name, const std::vector<uint8_t>& bytes) { folder.Put(name, bytes); }

    // A full set of small tables: two generals, a city, a sub-castle, two soldier types, a skill,
    // two items, three ages, and the five footprint tables.
    void PutAll() {
        // Guan has attribute 1 and Zhang does not. The test expects only Guan's max hp and mp
        // replaced by his strength 40 and intelligence 55, while Zhang keeps 9. Both set ambush
        // and rebel so their clearing can be seen.
        Put("general.ini", IniBytes(432, {Row(432, "Guan")
                                              .Set(L::kPersonNumber, 7)
                                              .Set(L::kAttribute, 1)
                                              .Set(L::kStrength, 40)
                                              .Set(L::kIntelligence, 55)
                                              .Set(L::kMaxHp, 9)
                                              .Set(L::kAmbush, 1)
                                              .Set(L::kRebel, 1),
                                          Row(432, "Zhang")
                                              .Set(L::kPersonNumber, 8)
                                              .Set(L::kStrength, 30)
                                              .Set(L::kMaxHp, 9)
                                              .Set(L::kAmbush, 1)}));
        Put("castle.ini", IniBytes(392, {Row(392, "Xu").Set(CityLayout::kKind, 6).Set(CityLayout::kX, 30)}));
        // Placed at (8, 20), the loader is expected to give this sub-castle the entrance (10, 15).
        Put("SubCastle.ini", IniBytes(56, {Row(56, "Inn")
                                               .Set(SubCastleLayout::kKind, 4)
                                               .Set(SubCastleLayout::kX, 8)
                                               .Set(SubCastleLayout::kY, 20)}));
        Put("soldier.ini", IniBytes(104, {Row(104, "Foot").Set(SoldierTypeLayout::kNumber, 1),
                                          Row(104, "Horse").Set(SoldierTypeLayout::kNumber, 2)}));
        Put("skill.ini", IniBytes(196, {Row(196, "Fire")}));
        Put("item.ini", IniBytes(192, {Row(192, "Sword"), Row(192, "Bow")}));
        // Three age rows; only the third sets its word at offset 272, to 5, so it can be told
        // apart after loading.
        Put("age.ini", IniBytes(276, {Row(276, "a"), Row(276, "b"), Row(276, "c").Set(272, 5)}));
        // Each triple gives a width, a height and a starting value that the builder counts up
        // from; {0, 0, 0} writes an empty entry. The code kind decides which of tiles, outline and
        // mask the entry carries.
        Put("building.code", CodeBytes(CodeKind::Building, {{2, 3, 10}, {0, 0, 0}, {1, 1, 50}}));
        Put("construction.code", CodeBytes(CodeKind::Other, {{2, 2, 20}}));
        Put("door.code", CodeBytes(CodeKind::Other, {{0, 0, 0}, {3, 1, 30}}));
        Put("farm.code", CodeBytes(CodeKind::Farm, {{0, 0, 0}, {2, 3, 40}}));
        Put("ArrowTower.code", CodeBytes(CodeKind::Other, {{1, 2, 60}}));
    }

    testsupport::TempFolder folder;
    std::unique_ptr<ScenarioData> scenario;
};

TEST_F(GameDataLoaderTest, ReadsEveryTableIntoTheListsAndGlobalTables) {
    PutAll();
    ASSERT_EQ(LoadGameData(scenario.get()), kGameDataLoaded);

    // Generals: template numbers from 1, entry 0 = entry 1; commanders at full strength and skill;
    // nobody an ambusher or rebel.
    ASSERT_EQ(scenario->generalTemplates.GetCount(), 2);
    // Two rows give a count of 3 because entry 0 repeats entry 1 and the generals are numbered
    // from 1. Zhang is therefore entry 2.
    EXPECT_EQ(GeneralTemplateCount, 3);
    EXPECT_EQ(GeneralTemplateTable[0], GeneralTemplateTable[1]);
    auto* guan = reinterpret_cast<OfficerRecord*>(scenario->generalTemplates.GetAt(0));
    auto* zhang = reinterpret_cast<OfficerRecord*>(scenario->generalTemplates.GetAt(1));
    EXPECT_EQ(GeneralTemplateTable[2], zhang->block);
    EXPECT_EQ(guan->Name(), "Guan");
    EXPECT_EQ(guan->Get(L::kMaxHp), 40);
    EXPECT_EQ(guan->Get(L::kMaxMp), 55);
    EXPECT_EQ(zhang->Get(L::kMaxHp), 9);
    for (OfficerRecord* o : {guan, zhang}) {
        EXPECT_EQ(o->Get(L::kAmbush), 0);
        EXPECT_EQ(o->Get(L::kRebel), 0);
    }

    ASSERT_EQ(scenario->cityTemplates.GetCount(), 1);
    auto* city = reinterpret_cast<City*>(scenario->cityTemplates.GetAt(0));
    EXPECT_EQ(city->Caption(), "Xu");
    EXPECT_EQ(city->Kind(), 6);
    EXPECT_EQ(city->Scale(), 0); // the block is the file's row, not the constructor's default
    ASSERT_EQ(scenario->subCastleTemplates.GetCount(), 1);
    auto* inn = reinterpret_cast<SubCastle*>(scenario->subCastleTemplates.GetAt(0));
    EXPECT_EQ(inn->Kind(), 4);
    EXPECT_EQ(inn->entranceX, 10);
    EXPECT_EQ(inn->entranceY, 15);

    EXPECT_EQ(SoldierTypeCount, 2);
    ASSERT_NE(SoldierTypeTable[2], nullptr);
    // Soldier types land at their kNumber (1 and 2), entry 0 shares entry 1, and the name sits at
    // the start of each block.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(SoldierTypeTable[2])), "Horse");
    EXPECT_EQ(SoldierTypeTable[0], SoldierTypeTable[1]);
    EXPECT_NE(SkillTable[0], nullptr);
    // The single skill row, with no number set, fills entry 0 alone.
    EXPECT_EQ(SkillTable[1], nullptr);
    // Items count from 1 like generals, so two rows give 3 and "Bow" is entry 2.
    EXPECT_EQ(ItemCount, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ItemTable[2])), "Bow");

    // The three age rows fill entries 11 to 13 and nothing else.
    for (int i = 0; i < kAgeTableSize; ++i)
        EXPECT_EQ(AgeBlock(i) != nullptr, i >= 11 && i <= 13) << "age entry " << i;
    ByteReader word(AgeBlock(13) + 272, 4);
    EXPECT_EQ(word.i32(), 5);

    FootprintTables& f = Footprints();
    ASSERT_NE(f.building[0], nullptr);
    EXPECT_EQ(f.building[0]->width, 2);
    EXPECT_EQ(f.building[0]->height, 3);
    // Building {2, 3, 10} gives 2·3 = 6 tiles counted from 10 and three outline values from 110,
    // with no mask.
    EXPECT_EQ(f.building[0]->cellTiles, (std::vector<uint16_t>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(f.building[0]->outline, (std::vector<uint16_t>{110, 111, 112}));
    EXPECT_TRUE(f.building[0]->mask.empty());
    EXPECT_EQ(f.building[1], nullptr);
    ASSERT_NE(f.building[2], nullptr);
    EXPECT_EQ(f.farm[0], nullptr); // an empty farm entry takes four bytes
    ASSERT_NE(f.farm[1], nullptr);
    EXPECT_EQ(f.farm[1]->cellTiles.size(), 6u);
    EXPECT_TRUE(f.farm[1]->outline.empty());
    // Farm {2, 3, 40} carries six tiles and a six-byte mask from 40, but no outline.
    EXPECT_EQ(f.farm[1]->mask, (std::vector<uint8_t>{40, 41, 42, 43, 44, 45}));
    ASSERT_NE(f.door[1], nullptr);
    // Door {3, 1, 30} carries a five-value outline from 130 and a 3·1 mask from 30, but no tiles.
    EXPECT_EQ(f.door[1]->outline, (std::vector<uint16_t>{130, 131, 132, 133, 134}));
    EXPECT_EQ(f.door[1]->mask, (std::vector<uint8_t>{30, 31, 32}));
    EXPECT_TRUE(f.door[1]->cellTiles.empty());
    ASSERT_NE(f.arrowTower[0], nullptr);
    // Construction {2, 2, 20} gets a 2·2 = 4-byte mask.
    EXPECT_EQ(f.construction[0]->mask.size(), 4u);
}

TEST_F(GameDataLoaderTest, AMissingTableEndsTheLoadAndAZeroCountEndsItAsLoaded) {
    PutAll();
    // Without the first ini table the load reports missing. No later table is read, but the
    // footprints were already in place.
    std::filesystem::remove(folder.path() / "general.ini");
    EXPECT_EQ(LoadGameData(scenario.get()), kGameDataMissing);
    EXPECT_EQ(scenario->cityTemplates.GetCount(), 0); // nothing after the missing table
    EXPECT_EQ(scenario->soldierTypes.GetCount(), 0);
    EXPECT_NE(Footprints().building[0], nullptr); // the footprints come first

    // A zero count in "soldier.ini" ends the load as loaded: no skills, items or ages.
    scenario = std::make_unique<ScenarioData>();
    PutAll();
    // A soldier.ini holding nothing but a zero count.
    std::vector<uint8_t> zero;
    U32(zero, 0);
    Put("soldier.ini", zero);
    EXPECT_EQ(LoadGameData(scenario.get()), kGameDataLoaded);
    EXPECT_EQ(scenario->cityTemplates.GetCount(), 1);
    EXPECT_EQ(scenario->skills.GetCount(), 0);
    EXPECT_EQ(scenario->items.GetCount(), 0);
    EXPECT_EQ(AgeBlock(11), nullptr);

    // A missing footprint table only leaves its own table empty.
    scenario = std::make_unique<ScenarioData>();
    // Only the scenario was remade here, not SetUp. The footprint tables from the previous load
    // must be cleared by hand to see farm stay empty.
    Footprints().Clear();
    PutAll();
    std::filesystem::remove(folder.path() / "farm.code");
    EXPECT_EQ(LoadGameData(scenario.get()), kGameDataLoaded);
    EXPECT_EQ(Footprints().farm[1], nullptr);
    EXPECT_NE(Footprints().arrowTower[0], nullptr);
}

// Each case swaps one file for damaged bytes. The load must report damaged, name that file through
// the out parameter, log it in "Error.lst" and add none of that table's rows, while tables read
// earlier stay.
TEST_F(GameDataLoaderTest, ADamagedTableIsNamedAndLoggedAndAddsNothing) {
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
    };
    // Drops the last n bytes, so the file ends inside a row or entry.
    auto cut = [](std::vector<uint8_t> v, size_t n) {
        v.resize(v.size() - n);
        return v;
    };
    // Claims two rows, but no row bytes follow.
    std::vector<uint8_t> countOnly;
    U32(countOnly, 2);
    // A door table with one entry whose words claim far more data than the file holds.
    std::vector<uint8_t> huge;
    U32(huge, 1);
    U32(huge, 100000);
    U32(huge, 1);
    // Claims 0xFFFFFFFF rows of 432 bytes with none present, so the load must fail instead of
    // creating rows.
    std::vector<uint8_t> manyRows;
    U32(manyRows, 0xFFFFFFFF);
    U32(manyRows, 432);
    // The item file is two bytes, shorter than a count word, and the farm file claims three
    // entries with none following.
    const Case cases[] = {
        {"general.ini", cut(IniBytes(432, {Row(432, "a"), Row(432, "b")}), 1)},
        {"general.ini", countOnly},
        {"general.ini", manyRows},
        {"castle.ini", cut(IniBytes(392, {Row(392, "Xu")}), 100)},
        {"age.ini", cut(IniBytes(276, {Row(276, "a")}), 4)},
        {"item.ini", {1, 0}},
        {"building.code", cut(CodeBytes(CodeKind::Building, {{2, 3, 10}}), 2)},
        {"door.code", huge},
        {"farm.code", {3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Clears the global tables and the scenario for this case. The folder keeps its files, so
        // PutAll rewrites all of them before one is damaged.
        SetUp();
        PutAll();
        Put(c.file, c.bytes);
        std::string named;
        EXPECT_EQ(LoadGameData(scenario.get(), &named), kGameDataDamaged);
        EXPECT_EQ(named, c.file);
        EXPECT_NE(testsupport::TempFolder::Read(folder.path() / "Error.lst").find(c.file), std::string::npos);
        const std::string name = c.file;
        if (name == "general.ini") EXPECT_EQ(scenario->generalTemplates.GetCount(), 0);
        if (name == "castle.ini") {
            EXPECT_EQ(scenario->generalTemplates.GetCount(), 2); // read before it, kept
            EXPECT_EQ(scenario->cityTemplates.GetCount(), 0);
            EXPECT_EQ(scenario->soldierTypes.GetCount(), 0);
        }
        if (name == "age.ini") EXPECT_EQ(AgeBlock(11), nullptr);
        if (name == "building.code") EXPECT_EQ(Footprints().building[0], nullptr);
        if (name == "door.code") EXPECT_EQ(Footprints().door[0], nullptr);
    }
}

TEST_F(GameDataLoaderTest, RowsLongerThanTheBlockAreCutAndShorterOnesEndInZeros) {
    // 440-byte rows: the first 432 bytes of each are kept and the next row starts aligned.
    const uint32_t sizes[] = {440, 400};
    for (uint32_t size : sizes) {
        SCOPED_TRACE(size);
        SetUp();
        Row a(440, "Guan"), b(440, "Zhang");
        a.Set(L::kPersonNumber, 7).Set(428, 99).Set(436, 77);
        b.Set(L::kPersonNumber, 8).Set(L::kAttribute, 2);
        Put("general.ini", IniBytes(size, {a, b}));
        // 500-byte castle rows against a 392-byte block: the word at 388 falls inside the block
        // and is kept, while the one at 392 is cut.
        Put("castle.ini", IniBytes(500, {Row(500, "Xu").Set(388, 3).Set(392, 4)}));
        // Only these two ini tables were written, so the load stops as missing at the sub-castle
        // table, after both were read.
        EXPECT_EQ(LoadGameData(scenario.get()), kGameDataMissing); // no "SubCastle.ini"
        ASSERT_EQ(scenario->generalTemplates.GetCount(), 2);
        auto* second = reinterpret_cast<OfficerRecord*>(scenario->generalTemplates.GetAt(1));
        EXPECT_EQ(second->Name(), "Zhang");
        EXPECT_EQ(second->Get(L::kPersonNumber), 8);
        EXPECT_EQ(second->Get(L::kAttribute), 2);
        auto* first = reinterpret_cast<OfficerRecord*>(scenario->generalTemplates.GetAt(0));
        EXPECT_EQ(first->Get(428), size > 432 ? 99 : 0);
        auto* city = reinterpret_cast<City*>(scenario->cityTemplates.GetAt(0));
        EXPECT_EQ(city->Int(388), 3);
    }
}

TEST_F(GameDataLoaderTest, RowsPastATablesCapacityAreNotCreated) {
    PutAll();
    // Every table here is pushed past its capacity: 601 generals, 95 ages starting at entry 11
    // (which would reach 105), soldier numbers both in range (149, 3) and out of it (150, -1), and
    // 14 farm entries.
    std::vector<Row> generals(601, Row(432, "g"));
    Put("general.ini", IniBytes(432, generals));
    std::vector<Row> ages(95, Row(276, "a"));
    Put("age.ini", IniBytes(276, ages));
    std::vector<Row> soldiers;
    for (int n : {149, 150, -1, 3})
        soldiers.push_back(Row(104, "s").Set(SoldierTypeLayout::kNumber, n));
    Put("soldier.ini", IniBytes(104, soldiers));
    Put("farm.code", CodeBytes(CodeKind::Farm, std::vector<Pattern>(14, Pattern{1, 1, 5})));
    ASSERT_EQ(LoadGameData(scenario.get()), kGameDataLoaded);

    // Only 599 of the 601 generals are created, giving a count of 600 with the shared entry 0. The
    // load still reports loaded but logs "general.ini".
    EXPECT_EQ(scenario->generalTemplates.GetCount(), 599);
    EXPECT_EQ(GeneralTemplateCount, 600);
    // Ages fill up to entry 99, and entries 100 and -1 answer nullptr.
    EXPECT_NE(AgeBlock(99), nullptr);
    EXPECT_EQ(AgeBlock(100), nullptr);
    EXPECT_EQ(AgeBlock(-1), nullptr);
    // Soldier numbers 149 and 3 are taken, 150 is not, and -1 is skipped without stopping the rows
    // after it.
    EXPECT_NE(SoldierTypeTable[149], nullptr);
    EXPECT_NE(SoldierTypeTable[3], nullptr);
    EXPECT_EQ(SoldierTypeBlock(150), nullptr);
    EXPECT_NE(Footprints().farm[11], nullptr);
    EXPECT_NE(testsupport::TempFolder::Read(folder.path() / "Error.lst").find("general.ini"),
              std::string::npos);
}

} // namespace
