// The guards a castle posts at its gates when a stage starts, on the demo's own stages as the game
// starts them: they stand on the field from the first frame, once each, and a saved game brings
// each of them back once, at its post.
#include "DemoAutoplayStage.h"

#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/TemplateTables.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int32_t kGuardTemplate = 452;
constexpr int32_t kGuardKind = 13;

// A castle's four gate posts, from its cell (column, row / 2).
struct Post {
    int dx, dy;
};
constexpr Post kCastlePosts[4] = {{0, 4}, {-3, 6}, {0, 9}, {3, 6}};

// What a guard is, as far as a save must keep it.
struct Guard {
    uint32_t serial = 0;
    int owner = 0, city = 0, slot = 0, x = 0, y = 0, hp = 0;
    bool operator==(const Guard&) const = default;
};

void PrintTo(const Guard& g, std::ostream* out) {
    *out << "guard " << g.serial << " of city " << g.city << " slot " << g.slot << " at " << g.x << "," << g.y
         << " hp " << g.hp << " owner " << g.owner;
}

int Occurrences(LinkList& list, const void* p) {
    int n = 0;
    for (uintptr_t v = list.First(); v != 0; v = list.Next())
        n += v == uintptr_t(p);
    return n;
}

int OnCell(const Troop* t) {
    int n = 0;
    for (uintptr_t v = TheBattleMap->FirstObjectAt(t->cellX, t->cellY); v != 0;
         v = TheBattleMap->NextObjectAt())
        n += v == uintptr_t(t);
    TheBattleMap->occupancyCursor = nullptr;
    return n;
}

class DemoStageGuardsTest : public ::testing::TestWithParam<const char*>, protected DemoAutoplayStage {
protected:
    void SetUp() override {
        StartStage(GetParam(), 7);
        if (!HasFatalFailure()) ASSERT_TRUE(TheBattleMap->HasCells());
    }
    void TearDown() override { EndStage(); }
    static std::vector<Kingdom*> Kingdoms() { return ListValues<Kingdom>(*CurrentStageSet()->kingdoms); }

    // Every castle's guards, checked on the way: each posted one is a guard of its castle at its
    // gate, held once by its kingdom's field list and once by its cell, and the kingdom holds no
    // guard of the castle beyond those posted.
    std::vector<Guard> CheckedGuards() const {
        std::vector<Guard> out;
        int castles = 0;
        for (Kingdom* k : Kingdoms())
            for (City* city : ListValues<City>(k->cities)) {
                if (city->Kind() != 0) continue;
                ++castles;
                SCOPED_TRACE("city " + std::to_string(city->id));
                int posted = 0;
                for (int slot = 0; slot < 4; ++slot) {
                    const Troop* g = city->garrison[slot];
                    EXPECT_NE(g, nullptr) << "slot " << slot;
                    if (!g) continue;
                    ++posted;
                    EXPECT_EQ(g->cellX, city->CellX() + kCastlePosts[slot].dx) << "slot " << slot;
                    EXPECT_EQ(g->cellY, city->CellY() / 2 + kCastlePosts[slot].dy) << "slot " << slot;
                    EXPECT_EQ(g->owner, city->ownerSide);
                    EXPECT_EQ(g->homeCity, city->id);
                    EXPECT_EQ(g->garrison, 0);
                    EXPECT_NE(g->state, 13);
                    EXPECT_EQ(g->OfficerValue(OfficerLayout::kAttribute), kGuardKind);
                    EXPECT_GT(g->OfficerValue(OfficerLayout::kHp), 0);
                    EXPECT_EQ(Occurrences(k->fieldUnits, g), 1);
                    EXPECT_EQ(OnCell(g), 1);
                    out.push_back({g->officer->serial, g->owner, city->id, slot, g->cellX, g->cellY,
                                   g->OfficerValue(OfficerLayout::kHp)});
                }
                int held = 0;
                for (Kingdom* other : Kingdoms())
                    for (Troop* t : ListValues<Troop>(other->fieldUnits))
                        held += t->homeCity == city->id &&
                                t->OfficerValue(OfficerLayout::kPersonNumber) == kGuardTemplate;
                EXPECT_EQ(held, posted);
            }
        EXPECT_GE(castles, 2);
        return out;
    }
};

TEST_P(DemoStageGuardsTest, EveryCastleOpensWithItsGuardsAtItsGatesAndKeepsThem) {
    const std::vector<Guard> opening = CheckedGuards();
    EXPECT_EQ(opening.size() % 4, 0u);
    // The battle goes on around them: the guards stay at their gates, in their slots.
    for (int i = 0; i < 300 && CurrentStageSet(); ++i)
        Frame();
    ASSERT_TRUE(CurrentStageSet());
    std::vector<Guard> later = CheckedGuards();
    ASSERT_EQ(later.size(), opening.size());
    for (size_t i = 0; i < later.size(); ++i)
        EXPECT_EQ(std::tie(later[i].serial, later[i].x, later[i].y),
                  std::tie(opening[i].serial, opening[i].x, opening[i].y));
}

// Saved in the battle and loaded over it, twice: each guard comes back once, at its post, in its
// castle's slot; a loaded battle plays on with them.
TEST_P(DemoStageGuardsTest, ASavedGameLoadsBackEachGuardOnce) {
    for (int i = 0; i < 300 && CurrentStageSet(); ++i)
        Frame();
    ASSERT_TRUE(CurrentStageSet());
    const std::vector<Guard> saved = CheckedGuards();
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(TheGameController->templateTables->SaveGame(5), 1);
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        ASSERT_EQ(TheGameController->templateTables->LoadGame(5), 1);
        ASSERT_TRUE(CurrentStageSet());
        EXPECT_EQ(CheckedGuards(), saved);
    }
    TheGameController->pauseScreen = 0;
    TheGameController->requestedMode = 1;
    for (int i = 0; i < 100 && CurrentStageSet(); ++i)
        Frame();
    ASSERT_TRUE(CurrentStageSet());
    EXPECT_EQ(CheckedGuards().size(), saved.size());
}

INSTANTIATE_TEST_SUITE_P(DemoStages, DemoStageGuardsTest, ::testing::Values("stage01.stg", "stage02.stg"),
                         [](const auto& info) { return std::string(info.param).substr(0, 7); });

} // namespace
