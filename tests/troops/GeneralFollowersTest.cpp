/*
 * Covers how a general gets his band: `CreateFollowers` in a battle and `RaiseStageFollowers` in a
 * campaign stage. Each test places a general at (6, 7) in a two-kingdom fixture, calls one of
 * these, then reads the band back through the general's follower list. Generals made within one
 * test stay on the map together, so each case reads `nextUnitId` just before its own call.
 */
#include "PersonsFixture.h"

#include "engine/LinkList.h"
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace trooptest;

namespace {

using L = OfficerLayout;

// Loads every follower template the cases expect, from 415 to 431 inclusive. Template 999 is left
// unloaded for the escort case. `nextUnitId` starts at 40 so a band's group id can be checked
// against the counter.
struct FollowersTest : testing::Test {
    People p;
    Kingdom* k = p.AddKingdom(2);
    FollowersTest() {
        for (int n = 415; n <= 431; ++n)
            p.Template(n);
        TheBattleMap->nextUnitId = 40;
    }
    // A general of the class at the level, standing on the map at (6, 7).
    Troop* General(int32_t cls, int32_t level, int32_t kind = 1, int32_t tmpl = 0) {
        // Every general is made on the same cell. `kind` defaults to 1, a general kind; `tmpl` 0
        // leaves the person number unset so the class alone picks the follower template.
        Troop* g = p.AddTroop(k, 6, 7, 1, kind);
        g->officer->Set(L::kClass, cls);
        g->officer->Set(L::kLevel, level);
        g->officer->Set(L::kPersonNumber, tmpl);
        return g;
    }
    // Gives an empty band both when no list was ever made and when the list is empty, so the "no
    // band" checks accept either.
    static std::vector<Troop*> Band(Troop* g) {
        return g->followers ? People::Troops(*g->followers) : std::vector<Troop*>{};
    }
};

// From the table: class 1 has 4 followers at level 5 and 8 at both 8 and 30, so the band tops out
// at 8. Level 1 gets none. The general's own template (407, 406) picks the follower template 430
// or 431 over his class's, and even lets class 0 lead.
TEST_F(FollowersTest, ABattleBandGrowsWithTheGeneralsLevel) {
    const struct {
        int32_t cls, level, tmpl, count, followerTemplate;
    } cases[] = {
        {1, 5, 0, 4, 419},  {2, 5, 0, 4, 416}, {3, 2, 0, 1, 422},   {4, 7, 0, 6, 422},   {1, 8, 0, 8, 419},
        {1, 30, 0, 8, 419}, {1, 1, 0, 0, 0},   {2, 3, 407, 2, 430}, {0, 4, 406, 3, 431},
    };
    for (const auto& c : cases) {
        Troop* g = General(c.cls, c.level, 1, c.tmpl);
        // Read just before the call: the general and his whole band take this value as group id,
        // and the counter moves on by one per band, not per follower.
        const int32_t serial = TheBattleMap->nextUnitId;
        g->CreateFollowers();
        const std::vector<Troop*> band = Band(g);
        ASSERT_EQ(int(band.size()), c.count) << c.cls << " " << c.level;
        EXPECT_EQ(g->OfficerValue(L::kTroopCapacity), c.count);
        // Level is clamped to 30 before indexing, so level 30 reads entry 29, the table's last.
        EXPECT_EQ(g->OfficerValue(L::kExperience), GameParams().unifiedLevelExp[std::min(c.level, 30) - 1]);
        EXPECT_EQ(g->groupId, serial);
        EXPECT_EQ(g->flagWord, 1);
        EXPECT_EQ(TheBattleMap->nextUnitId, serial + 1);
        int slot = 0;
        for (Troop* f : band) {
            EXPECT_EQ(f->OfficerValue(L::kPersonNumber), c.followerTemplate);
            EXPECT_EQ(f->groupId, serial);
            EXPECT_EQ(f->flagWord, 0);
            EXPECT_EQ(f->owner, g->owner);
            // The band stands in formation around its general, each in its own slot.
            EXPECT_EQ(f->leader, g);
            EXPECT_EQ(f->formationFollow, 1);
            // Slots count from 1 in list order.
            EXPECT_EQ(f->followerSlot, ++slot);
            // Manhattan distance from the general's cell (6, 7).
            EXPECT_LE(std::abs(f->cellX - 6) + std::abs(f->cellY - 7), 8);
            EXPECT_TRUE(p.OnCell(f, f->cellX, f->cellY));
            EXPECT_TRUE(k->fieldUnits.ContainsPtr(reinterpret_cast<uintptr_t>(f)));
        }
    }
}

// The experience a general is set to is the threshold of his level in the tables the game reads from
// "Cg001.wz", where each level's step is added to the ones below it: the demo's file keeps the built-in
// steps (battles 0, 50, 60, 72, 86, ...; campaign stages 0, 200, 300, 450, 675, 1013, ...). He starts
// at the foot of his level, and the next level's step raises him one.
TEST_F(FollowersTest, TheDemosTableSetsEachGeneralAtTheFootOfHisLevel) {
    // `LoadGameParameters` replaces `GameParams` for the rest of this test, so the thresholds
    // below are the demo file's and not the built-in ones.
    testsupport::TempFolder folder;
    ASSERT_TRUE(testsupport::CopyDemoFolder("demo"));
    ASSERT_TRUE(LoadGameParameters("demo/Cg001.wz", nullptr));

    TheGameController->gameKind = 1;
    Troop* g = General(1, 5);
    g->CreateFollowers();
    EXPECT_EQ(Band(g).size(), 4u);
    EXPECT_EQ(g->OfficerValue(L::kExperience), 268); // 0 + 50 + 60 + 72 + 86
    g->officer->Set(L::kAttribute, 1);
    // The level-6 threshold is 268 + 104 = 372. Adding 103 reaches only 371, and the single point
    // after it reaches 372.
    g->officer->UpdateExperience(0, 0, 0, 103);
    EXPECT_EQ(g->OfficerValue(L::kLevel), 5);
    g->officer->UpdateExperience(0, 0, 0, 1);
    EXPECT_EQ(g->OfficerValue(L::kLevel), 6) << "level 6's step is 104";

    TheGameController->gameKind = 0;
    TheGameController->campaignStage = 11;
    // Campaign thresholds, summed: level 3 = 0 + 200 + 300 = 500; level 5 = 500 + 450 + 675 =
    // 1625; level 6 = 1625 + 1013 = 2638.
    for (const auto& [level, experience] : {std::pair{3, 500}, {5, 1625}, {6, 2638}}) {
        Troop* c = General(1, level);
        c->RaiseStageFollowers();
        EXPECT_EQ(c->OfficerValue(L::kExperience), experience) << level;
        c->officer->Set(L::kAttribute, 1);
        // Adding nothing must leave the level as it was, which shows the set experience is the
        // threshold itself and not one short of it.
        c->officer->UpdateExperience(0, 0, 0, 0);
        EXPECT_EQ(c->OfficerValue(L::kLevel), level) << level;
    }
}

TEST_F(FollowersTest, GeneralsWithoutAFollowerClassGetNoBand) {
    // Class 0 leads a band only when his template names one (case 406 above). With template 0 he
    // gets none, like classes 5 and 6.
    for (int32_t cls : {0, 5, 6}) {
        Troop* g = General(cls, 6);
        // `state` 0 and `actionCode` 4 are set first so the test can show a general left without a
        // band is not halted (state 10, as in the ambush test).
        g->state = 0;
        g->actionCode = 4;
        const int32_t serial = TheBattleMap->nextUnitId;
        g->CreateFollowers();
        EXPECT_TRUE(Band(g).empty()) << cls;
        EXPECT_EQ(g->groupId, 0) << cls;
        EXPECT_EQ(g->flagWord, 0) << cls;
        EXPECT_EQ(TheBattleMap->nextUnitId, serial) << cls;
        EXPECT_EQ(g->state, 0) << cls; // not halted
    }
    EXPECT_EQ(General(5, 6)->OfficerValue(L::kTroopCapacity), 0);
    // Only generals (kinds 1 and 3) lead bands.
    Troop* soldier = General(1, 6, 2);
    soldier->CreateFollowers();
    EXPECT_TRUE(Band(soldier).empty());
}

TEST_F(FollowersTest, AmbushersLeaveTheMapAndOffMapGeneralsKeepTheirBandOffIt) {
    Troop* g = General(1, 3);
    g->officer->Set(L::kAmbush, 1);
    // Starting at state 2, the ambusher is halted as state 10 once his band is made.
    g->state = 2;
    g->CreateFollowers();
    ASSERT_EQ(Band(g).size(), 2u);
    for (Troop* f : Band(g)) {
        EXPECT_EQ(f->OfficerValue(L::kAmbush), 1);
        EXPECT_EQ(f->flags & 0x16, 0x16u);
        EXPECT_FALSE(p.OnCell(f, 6, 7));
    }
    EXPECT_EQ(g->state, 10); // halted where it stands

    Troop* inside = General(1, 3);
    // With `garrison` set, the band is made but kept off the map and out of the kingdom's field
    // units.
    inside->garrison = 1;
    inside->CreateFollowers();
    ASSERT_EQ(Band(inside).size(), 2u);
    for (Troop* f : Band(inside)) {
        EXPECT_FALSE(p.OnCell(f, 6, 7));
        EXPECT_FALSE(k->fieldUnits.ContainsPtr(reinterpret_cast<uintptr_t>(f)));
    }
    for (Troop* f : Band(inside))
        delete f;
}

// Stage 14 raises an ordinary level-1 general to 7 with 6 followers, but a famous one only to 4
// with 3. Stage 46 raises to 23 with the band of 8 and template 420. A general already above the
// stage's level keeps his own.
TEST_F(FollowersTest, CampaignStagesSetLevelsAndBands) {
    struct Case {
        const char* what;
        int stage;
        bool famous;
        int32_t level, cls;
        int32_t wantLevel, wantFollowers, followerTemplate;
    } cases[] = {
        {"stage 14 ordinary", 14, false, 1, 2, 7, 6, 415},
        {"stage 14 famous", 14, true, 1, 2, 4, 3, 415},
        {"level 0 counts as 1", 11, false, 0, 1, 1, 0, 0},
        {"stage 46 band 2", 46, false, 1, 1, 23, 8, 420},
        {"a higher level stays", 20, false, 9, 3, 9, 8, 423},
    };
    for (const Case& c : cases) {
        TheGameController->campaignStage = uint8_t(c.stage);
        Troop* g = General(c.cls, c.level);
        g->officer->Set(L::kFamous, c.famous);
        g->RaiseStageFollowers();
        EXPECT_EQ(g->OfficerValue(L::kLevel), c.wantLevel) << c.what;
        // Campaign experience comes from `General_Level_up_Ref`, not from `unifiedLevelExp` as in
        // battles.
        EXPECT_EQ(g->OfficerValue(L::kExperience), GameParams().General_Level_up_Ref[c.wantLevel - 1])
            << c.what;
        const std::vector<Troop*> band = Band(g);
        ASSERT_EQ(int(band.size()), c.wantFollowers) << c.what;
        for (Troop* f : band) {
            EXPECT_EQ(f->OfficerValue(L::kPersonNumber), c.followerTemplate) << c.what;
            EXPECT_EQ(f->leader, g) << c.what;
        }
    }
    // A planner's own escorts: one follower per filled slot, in slot order.
    TheGameController->campaignStage = 14;
    Troop* g = General(0, 5);
    g->officer->Set(400, 1); // "企劃自訂"
    // Escort slots are 4 bytes apart. Slots 1 and 5 hold loaded templates; slot 6 holds one with
    // no record, so it is skipped and the band is {417, 421}.
    g->officer->Set(L::kEscorts + 4 * 1, 417);
    g->officer->Set(L::kEscorts + 4 * 5, 421);
    g->officer->Set(L::kEscorts + 4 * 6, 999); // no such template
    const int32_t serial = TheBattleMap->nextUnitId;
    g->RaiseStageFollowers();
    EXPECT_EQ(People::TemplatesOf(*g->followers), (std::vector<int32_t>{417, 421}));
    EXPECT_EQ(g->groupId, serial);

    // Outside the campaign stages, for the player's own controllable general, or for kind 3 no band.
    struct Quiet {
        int stage, kind;
        bool players;
    } quiet[] = {{10, 1, false}, {47, 1, false}, {14, 3, false}, {14, 1, true}};
    // `playerSide` is reset after every case, so only the last case's general belongs to the
    // player.
    TheBattleMap->stageSet->playerSide = 0;
    for (const Quiet& q : quiet) {
        TheGameController->campaignStage = uint8_t(q.stage);
        Troop* quietGeneral = General(1, 5, q.kind);
        if (q.players) {
            TheBattleMap->stageSet->playerSide = k->nationIndex;
            quietGeneral->officer->Set(L::kControllable, 1);
        }
        quietGeneral->RaiseStageFollowers();
        EXPECT_TRUE(Band(quietGeneral).empty()) << q.stage << " " << q.kind;
        // At stage 14 the level also stays at 5, so these generals are neither raised nor given a
        // band.
        if (q.stage == 14) EXPECT_EQ(quietGeneral->OfficerValue(L::kLevel), 5);
        TheBattleMap->stageSet->playerSide = 0;
    }
}

} // namespace
