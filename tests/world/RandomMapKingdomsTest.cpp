/*
 * Checks the kingdom side of map generation: how many neutral groups and kingdoms are made and of
 * which kinds, how a new stage replaces the old one, how teams turn into relations, and how
 * officers, standby troops, tower slots and castle areas are set up. The full-run tests go through
 * Generation. The step tests build a stage with CreateNeutralGroups and a RandomMapRun by hand,
 * then call the single garrison and tower steps on it. Several assertions read the trace of shared
 * draws, so they depend on the order in which those draws happen.
 */
#include "RandomMapGeneratorFixture.h"

#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/GeneratedGarrisons.h"
#include "world/RandomMapLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

using namespace randommaptest;

TEST(RandomMapKingdoms, NeutralGroupsFollowThePlayers) {
    struct Case {
        int32_t humans;
        int32_t kingdoms; // the size row's count
        std::vector<int32_t> kinds;
    };
    // The count is the larger of humans and the row's kingdoms, plus two groups. Humans take kind
    // 0, the remaining row kingdoms take kind 1, and the last two kingdoms are kinds 2 and 3.
    const Case cases[] = {
        {1, 3, {0, 1, 1, 2, 3}},
        {3, 3, {0, 0, 0, 2, 3}},
        // More humans than the row's kingdoms: the groups move up instead of sharing ids.
        {4, 3, {0, 0, 0, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        worldtest::World world;
        RandomMapSettings settings;
        settings.rows[1][1] = c.kingdoms;
        std::unique_ptr<Zu_StageSet> stage(CreateNeutralGroups(1, c.humans, "Lord", settings, 9));
        // A second call throws the first stage away and leaves exactly one.
        stage.release();
        stage.reset(CreateNeutralGroups(1, c.humans, "Lord", settings, 9));
        EXPECT_EQ(TheBattleMap->stageSet, stage.get());
        const auto kingdoms = StageKingdoms(*stage);
        ASSERT_EQ(kingdoms.size(), c.kinds.size()) << c.humans;
        for (size_t i = 0; i < kingdoms.size(); ++i) {
            Kingdom* k = kingdoms[i];
            EXPECT_EQ(k->NationKind(), c.kinds[i]);
            // Nation indices start at 1, and kingdomTable is indexed by them. Rulers come from
            // RulerPool in order.
            EXPECT_EQ(k->nationIndex, int32_t(i + 1));
            EXPECT_EQ(TheBattleMap->kingdomTable[i + 1], k);
            EXPECT_EQ(k->PersonNumber(), RulerPool[i]);
            if (c.kinds[i] < 2) EXPECT_EQ(k->Text(KingdomLayout::kName, 20), "Lord");
            if (c.kinds[i] >= 2) EXPECT_EQ(k->AllianceGroup(), 1001);
            if (c.kinds[i] == 1) EXPECT_EQ(k->Int(KingdomLayout::kStartingStrength), 9);
            if (c.kinds[i] >= 2) EXPECT_EQ(k->Int(KingdomLayout::kStartingStrength), 5000);
        }
        // The cap is five per non-group kingdom. For example, the six kingdoms of the last case
        // give 5 × 4 = 20.
        EXPECT_EQ(RandomPersonCap, 5 * int32_t(kingdoms.size() - 2));
    }
}

// The old stage and the scenario's other stage records go before the new stage is made; the
// battle map's tables keep nothing of them.
TEST(RandomMapKingdoms, NeutralGroupsReplaceTheScenarioStages) {
    worldtest::World world;
    RandomMapSettings settings;
    Zu_StageSet* first = CreateNeutralGroups(0, 1, "P", settings, 7);
    // The stage lists store uintptr_t, hence the casts. The second stage record and the city are
    // placed only so the next call has something to clear.
    TheBattleMap->scenario->stageRecords.Add(reinterpret_cast<uintptr_t>(first));
    TheBattleMap->scenario->stageRecords.Add(reinterpret_cast<uintptr_t>(new Zu_StageSet));
    auto* city = new City(1, 0);
    StageKingdoms(*first)[0]->cities.Add(reinterpret_cast<uintptr_t>(city));
    TheBattleMap->cities[1] = city;
    Zu_StageSet* second = CreateNeutralGroups(0, 1, "P", settings, 7);
    EXPECT_EQ(TheBattleMap->scenario->stageRecords.GetCount(), 0);
    EXPECT_EQ(TheBattleMap->cities[1], nullptr);
    EXPECT_EQ(TheBattleMap->stageSet, second);
    EXPECT_EQ(TheBattleMap->kingdomTable[1], StageKingdoms(*second)[0]);
    // Nothing else owns the second stage, so the test deletes it.
    delete second;
}

TEST(RandomMapKingdoms, TeamsDecideAlliancesBothWays) {
    Generation g(3);
    // Four kingdoms on teams 1, 1, 0, 2. relations is indexed by nation index, so kingdom 0 reads
    // kingdom 1 at [2]. A kingdom's own entry is 1, kingdoms on the same team get 1, and every
    // other pair gets 3.
    g.settings.rows[0][1] = 4;
    g.options.teams[0] = 1;
    g.options.teams[1] = 1;
    g.options.teams[2] = 0;
    g.options.teams[3] = 2;
    ASSERT_TRUE(g.Run(31));
    const auto k = g.Kingdoms();
    EXPECT_EQ(k[0]->relations[2], 1);
    EXPECT_EQ(k[1]->relations[1], 1);
    EXPECT_EQ(k[0]->relations[1], 1);
    EXPECT_EQ(k[0]->relations[3], 3);
    EXPECT_EQ(k[2]->relations[1], 3); // team 0 is at war with everyone else
    EXPECT_EQ(k[2]->relations[3], 1);
    EXPECT_EQ(k[3]->relations[1], 3);
    // Every ruler differs.
    std::set<int32_t> rulers;
    for (Kingdom* kingdom : k)
        EXPECT_TRUE(rulers.insert(kingdom->PersonNumber()).second);
}

TEST(RandomMapKingdoms, CastleOfficersAreDistinctAndNeverRulers) {
    // The templates are kept for the whole test because the officers are built from them.
    OfficerTemplates templates;
    Generation g(2, 13, 14);
    ASSERT_TRUE(g.Run(2024));
    std::set<int32_t> rulers, officers;
    const auto kingdoms = g.Kingdoms();
    for (Kingdom* k : kingdoms)
        rulers.insert(k->PersonNumber());
    size_t count = 0;
    // The last two kingdoms are the neutral groups, which have no castles to garrison.
    for (size_t i = 0; i < kingdoms.size() - 2; ++i)
        for (City* city : g.Cities(int(i))) {
            for (uintptr_t v = city->generals.First(); v != 0; v = city->generals.Next()) {
                const int32_t n = reinterpret_cast<OfficerRecord*>(v)->Get(OfficerLayout::kPersonNumber);
                EXPECT_TRUE(officers.insert(n).second) << n;
                EXPECT_EQ(rulers.count(n), 0u) << n;
                ++count;
            }
        }
    // 13 officers per castle kingdom are expected in total.
    EXPECT_EQ(count, 13u * (kingdoms.size() - 2));
    // The kind-0 draws of the first kingdom: each follows the last with the 47/23 re-mix, and
    // with 19/13 on top between two passes (12 times for 13 officers).
    size_t at = 0;
    while (g.trace[at].n != 277)
        ++at;
    int passes = 0;
    // The loop stops at the first draw whose range is not 277, so only the first kingdom's run of
    // draws is compared. The products are uint32_t arithmetic, which wraps before each division
    // just as the generator's does.
    for (; g.trace[at + 1].n == 277; ++at) {
        const uint32_t m = g.trace[at].multiplier * 47u / 23u;
        const uint32_t next = g.trace[at + 1].multiplier;
        ASSERT_TRUE(next == m || next == m * 19u / 13u) << at;
        // A 19/13 step is counted only when it actually changes the value, so a case where both
        // formulas agree is not counted as a pass.
        passes += next == m * 19u / 13u && next != m;
    }
    EXPECT_EQ(passes, 12);
}

// Officers and standby troops by city kind, through the garrison steps themselves.
TEST(RandomMapKingdoms, GarrisonsByCityKind) {
    OfficerTemplates templates;
    worldtest::World world;
    RandomMapSettings settings;
    std::unique_ptr<Zu_StageSet> stage(CreateNeutralGroups(0, 1, "P", settings, 13));
    RandomMapOptions options;
    options.seed = 99;
    // The run uses seed 99 and records every shared draw into trace, which the draw counts below
    // compare against.
    RandomMapRun run(*stage, options, settings);
    std::vector<SyncDraw> trace;
    run.trace = &trace;
    Kingdom& kingdom = *StageKingdoms(*stage)[0];
    struct Case {
        int32_t kind, copyCity;
        std::set<int32_t> allowed;
        int32_t actionAi;
    };
    // Each city kind draws person numbers from its own range. Kind 7 takes its range from the city
    // set in field 108: 61 gives the same range as kind 3, 77 the same as kind 10, and kind 7's
    // officers get action AI 1.
    const Case cases[] = {
        {6, 0, {401, 402, 403, 404, 405}, 0}, {2, 0, {406, 407, 408}, 0},  {3, 0, {432, 433, 434}, 0},
        {10, 0, {435, 436, 437}, 0},          {7, 61, {432, 433, 434}, 1}, {7, 77, {435, 436, 437}, 1},
    };
    for (const Case& c : cases) {
        City city(kingdom.nationIndex, 0);
        city.SetInt(CityLayout::kKind, c.kind);
        city.SetInt(108, c.copyCity);
        CreateGeneratedOfficers(run, kingdom, city, 9);
        ASSERT_EQ(city.generals.GetCount(), 9) << c.kind;
        for (uintptr_t v = city.generals.First(); v != 0; v = city.generals.Next()) {
            auto* o = reinterpret_cast<OfficerRecord*>(v);
            EXPECT_EQ(c.allowed.count(o->Get(OfficerLayout::kPersonNumber)), 1u) << c.kind;
            EXPECT_EQ(o->Get(OfficerLayout::kActionAi), c.actionAi) << c.kind;
        }
    }
    // A kind that draws nothing makes no officer until a general number exists, yet re-mixes.
    City plain(kingdom.nationIndex, 0);
    plain.SetInt(CityLayout::kKind, 4);
    const size_t draws = trace.size();
    const uint32_t m = run.M;
    CreateGeneratedOfficers(run, kingdom, plain, 3);
    EXPECT_EQ(plain.generals.GetCount(), 0);
    EXPECT_EQ(trace.size(), draws);
    // One re-mix per requested officer, with each step rounded down in turn. Starting from M = 13,
    // for example: 13 → 19 → 27 → 39.
    EXPECT_EQ(run.M, m * 19u / 13u * 19u / 13u * 19u / 13u);

    // Standby troops: 13 officers per city give 10 short-sword, 10 mounted and 12 bow troops.
    City castle(kingdom.nationIndex, 4);
    CreateGeneratedTroops(run, castle, 13);
    // 13 officers give 32 troops, split by their officer's person number into 10 of 415, 10 of 418
    // and 12 of other numbers.
    ASSERT_EQ(castle.units.GetCount(), 32);
    int byTemplate[3] = {};
    for (uintptr_t v = castle.units.First(); v != 0; v = castle.units.Next()) {
        auto* t = reinterpret_cast<Troop*>(v);
        const int32_t n = t->officer->Get(OfficerLayout::kPersonNumber);
        byTemplate[n == 415 ? 0 : n == 418 ? 1 : 2]++;
        EXPECT_EQ(t->garrison, 1);
        EXPECT_EQ(t->state, 10);
        EXPECT_EQ(t->cellX, 0);
        EXPECT_EQ(t->homeCity, castle.id);
        EXPECT_EQ(t->owner, kingdom.nationIndex);
        // The base type is the person number mod 7, plus 1: 415 gives 3 and 418 gives 6.
        EXPECT_EQ(t->baseType, n % 7 + 1);
        EXPECT_EQ(t->officer->Get(OfficerLayout::kControllable), 0);
    }
    EXPECT_EQ(byTemplate[0], 10);
    EXPECT_EQ(byTemplate[1], 10);
    EXPECT_EQ(byTemplate[2], 12);
    City other(kingdom.nationIndex, 5);
    // The call creates no troops for this count.
    CreateGeneratedTroops(run, other, 8); // not an officer option
    EXPECT_EQ(other.units.GetCount(), 0);
}

TEST(RandomMapKingdoms, TowersStopAtSixSlots) {
    OfficerTemplates templates;
    worldtest::World world;
    RandomMapSettings settings;
    std::unique_ptr<Zu_StageSet> stage(CreateNeutralGroups(0, 1, "P", settings, 7));
    RandomMapRun run(*stage, RandomMapOptions{}, settings);
    // The test builds its own grid with eight tower-overlay cells. Only the first six found in row
    // order fill the six slots.
    run.grid.width = 100;
    run.grid.height = 200;
    run.grid.cells.assign(100 * 200, GeneratorCell{});
    const int cells[8][2] = {{20, 30},  {60, 30},  {21, 31},  {70, 40},
                             {40, 100}, {41, 101}, {42, 150}, {43, 160}};
    for (auto [x, y] : cells)
        run.grid.At(x, y).overlay = 0xE41;
    City city(1, 0);
    city.SetInt(CityLayout::kX, 40);
    city.SetInt(CityLayout::kY, 100);
    InitGeneratedCityTowers(run, city);
    // Scanned row by row: (20,30) (60,30) (21,31) (70,40) (40,100) (41,101); the rest are left.
    const int expected[6][2] = {{20, 30}, {60, 30}, {21, 31}, {70, 40}, {40, 100}, {41, 101}};
    for (int i = 0; i < 6; ++i) {
        // Each slot holds four 32-bit values: 453, x, (y - 1) / 2 and 1453. For example, (21, 31)
        // gives 15, and (20, 30) gives 29 / 2 = 14.
        ByteReader r(city.towerCells[i], 16);
        EXPECT_EQ(r.i32(), 453);
        EXPECT_EQ(r.i32(), expected[i][0]);
        EXPECT_EQ(r.i32(), (expected[i][1] - 1) / 2);
        EXPECT_EQ(r.i32(), 1000 + 453);
    }
    // The castle's area is laid out with them, clamped to the grid: its kingdom counts its units
    // towards sorties only then.
    struct Area {
        int x, y;
        std::array<int32_t, 4> bounds;
    };
    // The area is x ± 34 and y ± 80, clamped to the grid. At (40, 100) that is 6..74 and 20..180.
    // At (90, 10) the right edge clamps to 99 and the top to 0.
    for (const Area& a : {Area{40, 100, {6, 20, 74, 180}}, Area{90, 10, {56, 0, 99, 90}}}) {
        City castle(1, 0);
        castle.SetInt(CityLayout::kX, a.x);
        castle.SetInt(CityLayout::kY, a.y);
        InitGeneratedCityTowers(run, castle);
        EXPECT_EQ(std::to_array(castle.areaBounds), a.bounds) << a.x << "," << a.y;
    }
    City village(1, 0);
    village.SetInt(CityLayout::kKind, 6);
    // A kind-6 city gets no tower slot, and its area stays -1.
    InitGeneratedCityTowers(run, village);
    EXPECT_EQ(village.towerCells[0][0], 0);
    EXPECT_EQ(village.areaBounds[0], -1);
}

} // namespace
