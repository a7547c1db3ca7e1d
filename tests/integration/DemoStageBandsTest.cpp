// Every troop the demo's stages put in the field, as the game starts each stage: it stands on the
// map, on a cell a troop may stand on, and its cell holds it, so that the player can meet it. A band
// placed beyond the map's rows stands there for the whole battle, unseen and never moving.
#include "DemoAutoplayStage.h"
#include "DemoExtraStages.h"

#include "Program/StageSet.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool HeldByItsCell(const Troop& t) {
    bool held = false;
    for (uintptr_t v = TheBattleMap->FirstObjectAt(t.cellX, t.cellY); v != 0;
         v = TheBattleMap->NextObjectAt())
        held = held || v == uintptr_t(&t);
    TheBattleMap->occupancyCursor = nullptr;
    return held;
}

class DemoStageBandsTest : public ::testing::TestWithParam<const char*>, protected DemoAutoplayStage {
protected:
    void TearDown() override { EndStage(); }
};

TEST_P(DemoStageBandsTest, EveryTroopInTheFieldStandsOnTheMap) {
    std::string error;
    ASSERT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
    StartStage(GetParam(), 7);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TheBattleMap->HasCells());
    // Troop cells are unit cells: a column of the map and every second row of its cells.
    const int32_t columns = TheBattleMap->width, unitRows = TheBattleMap->rows / 2;
    int standing = 0;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (Troop* t : ListValues<Troop>(k->fieldUnits)) {
            // Inside a city, hidden in ambush or out of play a troop has no cell of its own.
            if (!t->officer || t->garrison != 0 || t->hidden || t->outOfPlay ||
                t->officer->Get(OfficerLayout::kAmbush) != 0)
                continue;
            SCOPED_TRACE(std::string(t->officer->Name()) + " of kingdom " + std::to_string(k->nationIndex) +
                         " at " + std::to_string(t->cellX) + "," + std::to_string(t->cellY));
            ++standing;
            EXPECT_TRUE(t->cellX >= 0 && t->cellX < columns - 1 && t->cellY >= 3 && t->cellY < unitRows);
            const MapCell* cell = TheBattleMap->CellAt(t->cellX, 2 * t->cellY);
            EXPECT_TRUE(cell && !cell->Blocks());
            EXPECT_TRUE(HeldByItsCell(*t));
        }
    EXPECT_GT(standing, 0);
}

// The stage list's battles.
INSTANTIATE_TEST_SUITE_P(DemoStages, DemoStageBandsTest,
                         ::testing::Values("stage00.stg", "stage01.stg", "stage02.stg", "stage03.stg",
                                           "stage04.stg", "stage05.stg", "stage06.stg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 7);
                         });

} // namespace
