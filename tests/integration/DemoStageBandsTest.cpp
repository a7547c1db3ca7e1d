// Every troop the demo's stages put in the field, as the game starts each stage: it stands on the
// map, on a cell a troop may stand on, and its cell holds it, so that the player can meet it. A band
// placed beyond the map's rows stands there for the whole battle, unseen and never moving. A stage
// file that places bands off the map all the same is read and played: the reader keeps each where
// the file puts it and enters none into a cell beyond the grid.
#include "DemoAutoplayStage.h"
#include "DemoCaravans.h"
#include "DemoExtraStages.h"
#include "DemoStage.h"

#include "Program/StageSet.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool HeldByItsCell(const Troop& t) {
    bool held = false;
    for (uintptr_t v = TheBattleMap->FirstObjectAt(t.cellX, t.cellY); v != 0;
         v = TheBattleMap->NextObjectAt())
        held = held || v == uintptr_t(&t);
    TheBattleMap->occupancyCursor = nullptr;
    return held;
}

// Whether any cell of the occupancy grid holds the troop.
bool HeldByAnyCell(const Troop& t) {
    bool held = false;
    for (int32_t y = 0; y < TheBattleMap->unitGridRows; ++y)
        for (int32_t x = 0; x < TheBattleMap->unitGridWidth; ++x)
            for (uintptr_t v = TheBattleMap->FirstObjectAt(x, y); v != 0; v = TheBattleMap->NextObjectAt())
                held = held || v == uintptr_t(&t);
    TheBattleMap->occupancyCursor = nullptr;
    return held;
}

Troop* FieldTroopOf(Kingdom& k, const std::string& general) {
    for (Troop* t : ListValues<Troop>(k.fieldUnits))
        if (t->officer && t->officer->Name() == general) return t;
    return nullptr;
}

// Market Road's bands moved off the 64 x 64 grid of troop cells: before the first column, past the
// last, past the last row by one and far beyond it, and above the first; blue's own among them, so
// that its sight and its drawing meet a troop off the map.
struct OffMapBand {
    int side;
    const char* general;
    int16_t x, y;
};
constexpr OffMapBand kOffMapBands[] = {{1, "Lu Min", -4, 10},
                                       {2, "Tang Ke", 64, 30},
                                       {2, "Han Ce", 200, -20},
                                       {3, "He Qi", 38, 64},
                                       {3, "Jiang Wei", 30, 30000}};

void MoveBandsOffTheMap(LinkList&) {
    for (const OffMapBand& b : kOffMapBands)
        if (Kingdom* k = TheBattleMap->kingdomTable[b.side])
            if (Troop* t = FieldTroopOf(*k, b.general)) {
                t->cellX = b.x;
                t->cellY = b.y;
            }
}

class DemoStageBandsTest : public ::testing::TestWithParam<const char*>, protected DemoAutoplayStage {
protected:
    void TearDown() override { EndStage(); }
};

class DemoStageOffMapBands : public ::testing::Test, protected DemoAutoplayStage {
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

TEST_F(DemoStageOffMapBands, AStageFileWithBandsOffTheMapIsReadAndPlayed) {
    std::string error;
    ASSERT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
    ASSERT_TRUE(WriteDemoStageAs(folder.path().string(), "stage05", democaravans::kStageNumber, nullptr,
                                 error, MoveBandsOffTheMap))
        << error;
    StartStage("stage05.stg", 3);
    if (HasFatalFailure()) return;
    for (const OffMapBand& b : kOffMapBands) {
        SCOPED_TRACE(b.general);
        Kingdom* k = TheBattleMap->kingdomTable[b.side];
        const Troop* t = k ? FieldTroopOf(*k, b.general) : nullptr;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->cellX, b.x);
        EXPECT_EQ(t->cellY, b.y);
        EXPECT_FALSE(HeldByAnyCell(*t));
    }
    // Days of the battle with the bands where the file put them; the sanitizers watch every read.
    for (int frame = 0; frame < 3000 && TheGameController->mode == 1; ++frame)
        Frame();
    EXPECT_EQ(TheGameController->mode, 1);
}

// The stage list's battles.
INSTANTIATE_TEST_SUITE_P(DemoStages, DemoStageBandsTest,
                         ::testing::Values("stage00.stg", "stage01.stg", "stage02.stg", "stage03.stg",
                                           "stage04.stg", "stage05.stg", "stage06.stg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 7);
                         });

} // namespace
