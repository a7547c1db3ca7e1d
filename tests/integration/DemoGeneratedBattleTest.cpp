// A generated map made in the demo folder and started as a room's start starts it: every castle
// stands on the map with pictures to draw and opens with its guards posted in front of its gate,
// standing on the map with their kingdom's field troops. The stage load used to delete them right after the
// cities posted them, so every kingdom had no strength and all were beaten at the first day's tally.
#include "DemoBattleGame.h"

#include "support/TempFolder.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/MainWindow.h"
#include "Program/SceneMachine.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/RandomMapGenerator.h"
#include "world/RandomMapTables.h"
#include "world/VirtualKingdoms.h"

#include <gtest/gtest.h>

namespace {

class DemoGeneratedBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(StartDemoBattleGame(folder.path(), error)) << error;
    }
    void TearDown() override { TearDownProgram(); }

    // What a room's start leaves on the controller and the map it generates, then the stage start.
    void StartGeneratedRoom(int32_t size, uint32_t seed) {
        GameController& c = *TheGameController;
        const RandomMapSettings settings = RandomMapSettings::From(GameParams());
        RandomMapOptions options;
        options.sizeIndex = size;
        options.localKingdom = 1;
        options.officersPerCity = 9;
        options.resourceLevel = 2;
        options.seed = seed;
        options.teams[0] = 1;
        c.networked = 1;
        c.isHost = 1;
        c.gameKind = 2;
        c.randomMap = 1;
        c.roomMapKind = 0;
        c.campaignStage = uint8_t(100 + size);
        Zu_StageSet* stage = CreateNeutralGroups(size, 1, "Ann", settings, 9);
        ASSERT_NE(stage, nullptr);
        ASSERT_TRUE(GenerateVirtualStage(*stage, options, settings, TheBattleMap->scenario));
        ASSERT_TRUE(GetFrontEndServices()->StartStage(&c));
        ASSERT_TRUE(TheBattleMap->HasCells());
    }

    static bool OnCell(Troop* t) {
        for (uintptr_t v = TheBattleMap->FirstObjectAt(t->cellX, t->cellY); v != 0;
             v = TheBattleMap->NextObjectAt())
            if (v == reinterpret_cast<uintptr_t>(t)) return true;
        return false;
    }

    testsupport::TempFolder folder;
};

TEST_F(DemoGeneratedBattleTest, EveryCastleOpensWithItsGuardsOnTheField) {
    struct Case {
        int32_t size;
        uint32_t seed;
    };
    for (const Case& run : {Case{2, 4042101037u}, Case{1, 7}}) {
        SCOPED_TRACE(run.seed);
        StartGeneratedRoom(run.size, run.seed);
        if (HasFatalFailure()) return;
        int castles = 0;
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms)) {
            if (k->NationKind() > 1) continue;
            for (City* city : ListValues<City>(k->cities)) {
                if (city->Kind() != 0) continue;
                ++castles;
                for (int slot = 0; slot < 4; ++slot) {
                    Troop* guard = city->garrison[slot];
                    ASSERT_NE(guard, nullptr) << "city " << city->id << " slot " << slot;
                    EXPECT_TRUE(k->fieldUnits.Find(reinterpret_cast<uintptr_t>(guard))) << city->id;
                    EXPECT_TRUE(OnCell(guard)) << city->id;
                    ASSERT_NE(guard->officer, nullptr);
                    EXPECT_GT(guard->officer->Get(OfficerLayout::kHp), 0) << city->id;
                    EXPECT_EQ(guard->homeCity, city->id);
                }
                // In front of the gate, below the castle's cell.
                EXPECT_EQ(city->garrison[0]->cellX, city->CellX());
                EXPECT_EQ(city->garrison[0]->cellY, city->CellY() / 2 + 4);
                // The castle's walls, towers and keep stand on its area, with pictures to draw.
                int pictures = 0;
                for (int dy = 0; dy < 24; ++dy)
                    for (int dx = -12; dx <= 12; ++dx) {
                        const MapCell* cell = TheBattleMap->CellAt(city->CellX() + dx, city->CellY() + dy);
                        const uint16_t tile = cell ? cell->overlayTile : MapCell::kNoTile;
                        if (tile < TheResourceStore->spriteCount && TheResourceStore->sprites[tile])
                            ++pictures;
                    }
                EXPECT_GE(pictures, 20) << "city " << city->id;
            }
        }
        EXPECT_GE(castles, 2);
    }
}

} // namespace
