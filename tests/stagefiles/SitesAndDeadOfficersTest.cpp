/*
 * Checks how site records and the dead-officer list are written and read back as stage files. The
 * first test saves a SavedRecord through StageWriter, reads it with StageReader, and checks both
 * the exact bytes and how bodies of other lengths are read. DeadFileTest gives each test a new
 * dead-officer list on TheBattleMap and builds officers with Dead. The tests then save that list
 * with TemplateTables::SaveDeadFile, load it with LoadDeadFile, and compare People()'s person
 * numbers and the file bytes. Damaged, missing and stageless cases must answer 0.
 */
#include "engine/LinkList.h"
#include "records/OfficerRecord.h"
#include "records/TemplateTables.h"
#include "stagefiles/DeadOfficerFile.h"
#include "stagefiles/SavedRecord.h"
#include "stagefiles/StageOfficer.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "support/StageBytes.h"
#include "troops/TroopFixture.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::StageBytes;
using L = OfficerLayout;

namespace {

// The site record is u32 20 and five words; shorter bodies leave the rest 0, longer ones are
// skipped past, and a body cut by the end of the file is an error.
TEST(SavedRecordFile, SitesRoundTripAndBodiesOfOtherLengthsRead) {
    SavedRecord site(3, -4, 5);
    site.work = 60;
    site.shownStage = 2;
    // The effect pointer is set only to show that Save writes none of it: the bytes hold six
    // words, and the loaded record's effect is null.
    Zu_SkillEffect smoke; // the effect list's, not the site's
    site.effect = &smoke;
    StageWriter out;
    site.Save(out);
    // The first word is the body length, five 4-byte words, so 20. The -4 is written as its
    // two's-complement u32.
    const std::vector<uint8_t> expected = StageBytes().words({20, 3, uint32_t(-4), 5, 60, 2}).data();
    EXPECT_EQ(out.bytes(), expected);
    {
        StageReader in(out.bytes(), StageLoadMode::Restore);
        SavedRecord back;
        ASSERT_TRUE(back.Load(in));
        EXPECT_EQ(back.effect, nullptr);
        StageWriter again;
        back.Save(again);
        EXPECT_EQ(again.bytes(), expected);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool ok;
        std::vector<int32_t> fields;
    };
    // Length 12 fills x, y and kind and leaves work and shownStage 0. Length 24 fills all five and
    // skips the sixth word, 6. The cut and huge cases claim more body than the file holds.
    const Case cases[] = {
        {"length 12", StageBytes().words({12, 7, 8, 9, 0xAAAA}), true, {7, 8, 9, 0, 0}},
        {"length 24", StageBytes().words({24, 1, 2, 3, 4, 5, 6, 0xAAAA}), true, {1, 2, 3, 4, 5}},
        {"length 0", StageBytes().words({0, 0xAAAA}), true, {0, 0, 0, 0, 0}},
        {"cut short", StageBytes().words({20, 1, 2}), false, {0, 0, 0, 0, 0}},
        {"huge length", StageBytes().words({0xFFFFFFFF, 1, 2}), false, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        StageReader in(c.file, StageLoadMode::Restore);
        SavedRecord back;
        EXPECT_EQ(back.Load(in), c.ok) << c.name;
        EXPECT_EQ((std::vector<int32_t>{back.x, back.y, back.kind, back.work, back.shownStage}), c.fields)
            << c.name;
        // 0xAAAA sits just past each body, so reading it proves the reader stopped where the next
        // field begins.
        if (c.ok)
            EXPECT_EQ(in.u32(), 0xAAAAu) << c.name << ": the next field follows";
        else
            EXPECT_FALSE(in.ok()) << c.name;
    }
}

class DeadFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheGameController->freshStage = 0;
        // Each test starts from an empty list. Entries are OfficerRecord pointers stored as
        // uintptr_t.
        TheBattleMap->deadOfficers = new LinkList;
    }
    OfficerRecord* Dead(int person, const char* name) {
        auto* o = new OfficerRecord(100, -1);
        o->Set(L::kPersonNumber, person);
        o->SetText(L::kName, L::kNameBytes, name);
        o->Set(L::kLevel, 4);
        o->UpdateRank(0);
        o->serial = uint32_t(1000 + person);
        return o;
    }
    std::vector<int> People() {
        std::vector<int> people;
        // Walks the list with First and Next until one answers 0, casting each value back to an
        // OfficerRecord.
        for (uintptr_t v = TheBattleMap->deadOfficers->First(); v != 0;
             v = TheBattleMap->deadOfficers->Next())
            people.push_back(reinterpret_cast<OfficerRecord*>(v)->Get(L::kPersonNumber));
        return people;
    }
    static std::vector<uint8_t> FileBytes(const char* name) {
        const auto bytes = StageReader::ReadFile(name);
        // A file that cannot be read gives two bytes that no expected vector equals, so the
        // comparison fails instead of matching an empty file.
        return bytes ? *bytes : std::vector<uint8_t>{0xDE, 0xAD};
    }

    trooptest::Battle battle;
    TemplateTables tables;
};

// An empty list is four zero bytes; a list of officers reads back in order and in place of the
// officers the list held, and a restore writes the same bytes again.
TEST_F(DeadFileTest, DeadOfficersRoundTripAndReplaceTheList) {
    ASSERT_EQ(tables.SaveDeadFile("stage.dead"), 1);
    EXPECT_EQ(FileBytes("stage.dead"), std::vector<uint8_t>(4, 0));
    // The name is upper case while the file was saved in lower case, and the load is expected to
    // find it.
    ASSERT_EQ(tables.LoadDeadFile("STAGE.DEAD"), 1);
    EXPECT_TRUE(People().empty());

    TheBattleMap->deadOfficers->Add(uintptr_t(Dead(12, "First")));
    TheBattleMap->deadOfficers->Add(uintptr_t(Dead(34, "Second")));
    ASSERT_EQ(tables.SaveDeadFile("stage.dead"), 1);
    const std::vector<uint8_t> saved = FileBytes("stage.dead");
    // The file is a 4-byte count, then 4 + 56 + 4 + 432 = 496 bytes per officer, so 4 + 992 = 996
    // for two.
    ASSERT_EQ(saved.size(), 4u + 2 * (4 + 56 + 4 + 432));
    EXPECT_EQ(StageBytes::Field(saved, 0, 4), 2u);

    // This officer was added after the save, so a list holding only 12 and 34 shows the load
    // replaced the list rather than appending to it.
    TheBattleMap->deadOfficers->Add(uintptr_t(Dead(56, "Third")));
    ASSERT_EQ(tables.LoadDeadFile("stage.dead"), 1);
    EXPECT_EQ(People(), (std::vector<int>{12, 34}));
    EXPECT_EQ(reinterpret_cast<OfficerRecord*>(TheBattleMap->deadOfficers->First())->serial, 1012u);
    ASSERT_EQ(tables.SaveDeadFile("again.dead"), 1);
    EXPECT_EQ(FileBytes("again.dead"), saved);
}

// A missing or damaged file leaves no dead officers and answers 0; without a stage nothing is
// read or written.
TEST_F(DeadFileTest, MissingDamagedAndStagelessFiles) {
    TheBattleMap->deadOfficers->Add(uintptr_t(Dead(12, "First")));
    ASSERT_EQ(tables.SaveDeadFile("one.dead"), 1);
    const std::vector<uint8_t> one = FileBytes("one.dead");

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
        size_t left;
    };
    StageBytes negative;
    negative.i32(-1);
    StageBytes huge;
    huge.u32(0x7FFFFFFF).zeros(64);
    StageBytes twoOfOne(one);
    // Writes a count of 2 into the first four bytes of a file that holds one officer.
    twoOfOne.put(0, 2, 4);
    const Case cases[] = {
        {"empty file", {}, 0, 0},
        {"negative count", negative, 0, 0},
        {"huge count", huge, 0, 0},
        {"cut in the officer", std::vector<uint8_t>(one.begin(), one.end() - 5), 0, 0},
        {"count past the officers", twoOfOne, 0, 1},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder::Write("bad.dead", c.bytes);
        // An "Old" officer goes in before every load, so each case's count of officers left shows
        // what a failed load keeps. Only the over-counted file keeps one, its real officer.
        TheBattleMap->deadOfficers->Add(uintptr_t(Dead(99, "Old")));
        EXPECT_EQ(tables.LoadDeadFile("bad.dead"), c.result) << c.name;
        EXPECT_EQ(People().size(), c.left) << c.name;
    }
    TheBattleMap->deadOfficers->Add(uintptr_t(Dead(99, "Old")));
    EXPECT_EQ(tables.LoadDeadFile("missing.dead"), 0);
    EXPECT_TRUE(People().empty());

    // The stage set is taken away to test the stageless case and is restored afterward for the
    // fixture's teardown.
    Zu_StageSet* stage = TheBattleMap->stageSet;
    TheBattleMap->stageSet = nullptr;
    EXPECT_EQ(tables.SaveDeadFile("none.dead"), 0);
    EXPECT_FALSE(StageReader::ReadFile("none.dead"));
    EXPECT_EQ(tables.LoadDeadFile("one.dead"), 0);
    TheBattleMap->stageSet = stage;
}

} // namespace
