// A generated map made in the demo folder, as a room's start makes it: every city of a kingdom gets
// living commanders from the demo's general table, and its waiting soldiers have strength. A table
// of empty rows gave every officer 0 HP, and each kingdom was beaten at the first day's tally.
#include "DemoBattleGame.h"

#include "support/TempFolder.h"

#include "Program/GameParameters.h"
#include "Program/MainWindow.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/RandomMapGenerator.h"
#include "world/RandomMapTables.h"
#include "world/VirtualKingdoms.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own temp folder, which is built before SetUp runs and outlives TearDown, so
// the demo game starts in it and is torn down before the folder goes away.
class DemoGeneratedGeneralsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here stops the test body from running, and the streamed error gives the
        // reason the demo game failed to start.
        ASSERT_TRUE(StartDemoBattleGame(folder.path(), error)) << error;
    }
    void TearDown() override { TearDownProgram(); }

    testsupport::TempFolder folder;
};

TEST_F(DemoGeneratedGeneralsTest, EveryKingdomsCityHasLivingCommandersAndSoldiers) {
    // The settings are read once from the started game's parameters and reused for every seed
    // below.
    const RandomMapSettings settings = RandomMapSettings::From(GameParams());
    struct Case {
        uint32_t seed;
        int32_t officers, resources;
    };
    // Three seeds with different officer counts and resource levels; the second uses resource
    // level 0.
    for (const Case& c : {Case{3387863655u, 9, 2}, Case{7, 7, 0}, Case{12345, 13, 3}}) {
        // This tags any failure with the seed that produced it.
        SCOPED_TRACE(c.seed);
        RandomMapOptions options;
        options.sizeIndex = 1;
        options.localKingdom = 1;
        options.officersPerCity = c.officers;
        options.resourceLevel = c.resources;
        options.seed = c.seed;
        options.teams[0] = 1;
        options.teams[1] = 2;
        // The officer count goes to both the neutral groups and the options, so each city should
        // get exactly that many generals.
        Zu_StageSet* stage = CreateNeutralGroups(options.sizeIndex, 2, "Ann", settings, c.officers);
        ASSERT_NE(stage, nullptr);
        ASSERT_TRUE(GenerateVirtualStage(*stage, options, settings, TheBattleMap->scenario));

        int kingdoms = 0;
        for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms)) {
            // Only kingdoms of nation kind 0 or 1 are checked and counted.
            if (k->NationKind() > 1) continue;
            ++kingdoms;
            // An ASSERT here ends the whole test, so later seeds are not checked.
            ASSERT_EQ(k->cities.GetCount(), 1) << k->nationIndex;
            City* city = ListValues<City>(k->cities).front();
            EXPECT_EQ(city->generals.GetCount(), c.officers) << k->nationIndex;
            for (OfficerRecord* o : ListValues<OfficerRecord>(city->generals)) {
                EXPECT_EQ(o->Get(OfficerLayout::kAttribute), 1) << o->Name();
                // A positive HP catches officers built from empty table rows, which would have 0
                // HP.
                EXPECT_GT(o->Get(OfficerLayout::kHp), 0) << o->Name();
                EXPECT_GT(o->Get(OfficerLayout::kMaxHp), 0) << o->Name();
                EXPECT_FALSE(o->Name().empty());
            }
            EXPECT_GT(city->units.GetCount(), 0) << k->nationIndex;
            for (Troop* t : ListValues<Troop>(city->units)) {
                // Each waiting troop needs an officer, and that officer must be alive too.
                ASSERT_NE(t->officer, nullptr);
                EXPECT_GT(t->officer->Get(OfficerLayout::kHp), 0) << t->officer->Name();
            }
        }
        // Each seed must yield at least two kingdoms of kind 0 or 1.
        EXPECT_GE(kingdoms, 2);
    }
}

} // namespace
