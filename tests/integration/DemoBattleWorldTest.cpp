// The demo stage as the game plays it, in this process: the folder is written by the demo's own
// writers, the game's start-up objects are made, the autoplay start begins the stage, and the
// battle frame runs. What is checked is read off the world: the missile list, the troops' hit
// points, the effect lists, the troops' status bits, the cities' wall troops.
#include "DemoAutoplayStage.h"
#include "DemoBattleGame.h"
#include "DemoRaid.h"

#include "support/TempFolder.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/TemplateTables.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"
#include "world/Missile.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr int kFrameBudget = 12000; // battle frames; the world steps on every fourth

// A missile seen on its arrival frame: it hits on the next world step.
struct Landing {
    Missile* missile = nullptr;
    const Troop* shooter = nullptr;
    int targetX = 0, targetY = 0;
    uint8_t side = 0;
};

// The missiles of a stretch of battle: how many were made, how many of those had no frames, and
// each landing with its shooter and whether an enemy on its cell lost hit points to it.
struct MissileTally {
    struct Shot {
        const Troop* shooter = nullptr;
        bool wounded = false;
    };
    int created = 0, unframed = 0;
    std::vector<Shot> landed;
};

class DemoBattleWorldTest : public ::testing::Test, protected DemoAutoplayStage {
protected:
    void SetUp() override { Start(3); }
    void Start(uint32_t seed, const char* stageFile = "stage01.stg") {
        std::string error;
        // The demo's battle in which red strikes first, at Blue Keep; its writer makes and ends a
        // world of its own, so it writes before the game starts.
        ASSERT_TRUE(WriteDemoStageAs(folder.path().string(), "stage04", demoraid::kStageNumber, nullptr,
                                     error, demoraid::ReworkForRaid))
            << error;
        StartStage(stageFile, seed);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(TheBattleMap->HasCells());
    }
    void TearDown() override { EndStage(); }

    std::vector<Troop*> Troops() const {
        std::vector<Troop*> out;
        Zu_StageSet* stage = CurrentStageSet();
        for (uintptr_t k = stage->kingdoms->First(); k != 0; k = stage->kingdoms->Next()) {
            Kingdom* kingdom = reinterpret_cast<Kingdom*>(k);
            for (uintptr_t t = kingdom->fieldUnits.First(); t != 0; t = kingdom->fieldUnits.Next())
                out.push_back(reinterpret_cast<Troop*>(t));
        }
        return out;
    }

    // Plays the battle until `enough` holds of the tally or the frame budget is spent.
    MissileTally PlayMissiles(const std::function<bool(const MissileTally&)>& enough) const;
};

int Hp(const Troop* t) {
    return t->officer ? t->officer->Get(OfficerLayout::kHp) : 0;
}

MissileTally DemoBattleWorldTest::PlayMissiles(const std::function<bool(const MissileTally&)>& enough) const {
    MissileTally tally;
    std::map<Missile*, int> flying; // the distance each has travelled
    for (int frame = 0; frame < kFrameBudget && !enough(tally) && CurrentStageSet(); ++frame) {
        std::map<Troop*, int> before;
        std::vector<Landing> landing;
        for (Troop* t : Troops())
            before[t] = Hp(t);
        std::map<Missile*, int> now;
        for (uintptr_t v = TheBattleMap->missiles->First(); v != 0; v = TheBattleMap->missiles->Next()) {
            auto* m = reinterpret_cast<Missile*>(v);
            now[m] = m->travelled;
            // A new missile, or a new one in a deleted one's memory.
            if (auto seen = flying.find(m); seen == flying.end() || seen->second > m->travelled) {
                ++tally.created;
                if (!m->frame) ++tally.unframed;
            }
            if (m->landed == 1) landing.push_back({m, m->shooter, m->targetX, m->targetY, m->side});
        }
        flying = now;
        Frame();
        if (!CurrentStageSet() || !TheBattleMap->missiles) break; // the battle ended in that frame
        // A troop taken off the field in that frame (its city taken, its corpse gone) is gone.
        const std::vector<Troop*> after = Troops();
        const std::set<Troop*> standing(after.begin(), after.end());
        for (const Landing& f : landing) {
            if (TheBattleMap->missiles->Contains(uintptr_t(f.missile))) continue; // not this step
            MissileTally::Shot shot{f.shooter, false};
            for (auto [t, hp] : before)
                if (standing.count(t) && t->owner != f.side && t->cellX == f.targetX &&
                    (t->cellY == f.targetY || t->cellY == f.targetY - 1) && Hp(t) < hp)
                    shot.wounded = true;
            tally.landed.push_back(shot);
        }
    }
    return tally;
}

bool AnyWounds(const MissileTally& tally) {
    return std::any_of(tally.landed.begin(), tally.landed.end(), [](const auto& s) { return s.wounded; });
}

TEST_F(DemoBattleWorldTest, ArchersShootMissilesThatFlyLandAndWound) {
    const MissileTally tally =
        PlayMissiles([](const MissileTally& t) { return t.landed.size() >= 3 && AnyWounds(t); });
    EXPECT_GE(tally.created, 3);
    EXPECT_EQ(tally.unframed, 0); // every missile carries its image set's frames
    EXPECT_GE(tally.landed.size(), 3u);
    EXPECT_TRUE(AnyWounds(tally));
}

// Each side's castle stands with a tower when the stage starts: a troop of the tower kind of that
// side in the city's tower slot, in its kingdom's field list, its cells closed to walkers. In the
// demo's first battle blue's vanguard carries the war on to red's castle: an enemy come within a
// tower's reach draws its fire, and the tower shoots a missile that lands on the enemy and wounds him.
TEST_F(DemoBattleWorldTest, EachSideHasTowersAndATowerShoots) {
    constexpr int kTowerKind = 14;
    int shots = 0, wounds = 0;
    // Where the battle passes a tower is its chance: it is played again from other seeds until a
    // tower's missile lands on an enemy. Seed 3 is one: blue's vanguard and its band come up to red's
    // castle by its tower, which shoots at them and wounds one. (In the battle where red strikes first
    // at Blue Keep, the keep's tower shoots once, at red's Ma Tai walking off after his strike, and
    // the missile lands where he was.)
    for (uint32_t seed : {3u, 5u, 7u, 9u}) {
        if (wounds > 0) break;
        if (seed != 3) {
            TearDown();
            Start(seed);
        }
        SCOPED_TRACE(seed);
        std::set<const Troop*> towers;
        for (int side : {1, 2}) {
            SCOPED_TRACE(side);
            Kingdom* k = TheBattleMap->FindKingdom(side);
            ASSERT_NE(k, nullptr);
            int found = 0;
            for (uintptr_t c = k->cities.First(); c != 0; c = k->cities.Next())
                for (Troop* t : reinterpret_cast<City*>(c)->towers) {
                    if (!t) continue;
                    ++found;
                    towers.insert(t);
                    EXPECT_EQ(t->OfficerKind(), kTowerKind);
                    EXPECT_EQ(t->owner, side);
                    EXPECT_TRUE(k->fieldUnits.Contains(uintptr_t(t)));
                    EXPECT_EQ(TheBattleMap->CellAt(t->cellX, 2 * t->cellY)->obstacle, 255);
                    EXPECT_GT(t->rangeEnd, 2) << "a tower shoots from afar";
                }
            EXPECT_GE(found, 1);
        }
        const MissileTally tally = PlayMissiles([&towers](const MissileTally& t) {
            return std::any_of(t.landed.begin(), t.landed.end(),
                               [&towers](const auto& s) { return s.wounded && towers.count(s.shooter); });
        });
        for (const MissileTally::Shot& s : tally.landed)
            if (towers.count(s.shooter)) {
                ++shots;
                wounds += s.wounded;
            }
    }
    EXPECT_GE(shots, 1) << "no tower shot";
    EXPECT_GE(wounds, 1) << "no tower's missile wounded an enemy";
}

// The wall takes its archers from the city's stock, never its captains. In this battle Blue Keep,
// run by the computer, builds an archery range and trains archers; the first of them comes out of
// training on the keep's day for the wall, and the keep sends him out to a free cell of its wall: he
// is a field troop posted in order state 22, bound for the wall, out of the stock, and the city
// counts him. The captains waiting inside, Gao Lan of the archers' row among them, stay with their
// bands.
TEST_F(DemoBattleWorldTest, ACitySendsAnArcherOfItsStockToTheWall) {
    constexpr int kBudget = 14000; // the first archer is out of training near frame 12500
    const Troop* posted = nullptr;
    City* home = nullptr;
    std::map<City*, std::vector<uintptr_t>> captains; // each city's units before the frame
    for (int frame = 0; frame < kBudget && !posted && CurrentStageSet(); ++frame) {
        captains.clear();
        for (City* c : TheBattleMap->cities)
            if (c)
                for (uintptr_t v = c->units.First(); v != 0; v = c->units.Next())
                    captains[c].push_back(v);
        Frame();
        if (!CurrentStageSet()) break;
        for (Troop* t : Troops()) {
            if (!t->order || t->order->orderState != 22 || t->state == 13) continue;
            City* city = t->HomeCity();
            if (!city || !IsCellWall(t->goalX, 2 * t->goalY)) continue;
            posted = t;
            home = city;
        }
    }
    ASSERT_NE(posted, nullptr) << "no city sent an archer to the wall";
    EXPECT_EQ(home->actionWords[0], 1);
    const int person = posted->OfficerValue(OfficerLayout::kPersonNumber);
    EXPECT_TRUE(person >= 421 && person <= 423) << person;
    // Out of the city, he walks: the decision cycle and the steps run for him.
    EXPECT_EQ(posted->garrison, 0);
    EXPECT_FALSE(home->reserve.Contains(uintptr_t(posted)));
    const std::vector<uintptr_t>& before = captains[home];
    EXPECT_EQ(std::count(before.begin(), before.end(), uintptr_t(posted)), 0) << "a captain was sent";
    std::vector<uintptr_t> after;
    for (uintptr_t v = home->units.First(); v != 0; v = home->units.Next())
        after.push_back(v);
    EXPECT_EQ(after, before) << "the captains stay inside";
    bool archerCaptain = false;
    for (uintptr_t v : after) {
        const int row = reinterpret_cast<const Troop*>(v)->OfficerValue(OfficerLayout::kPersonNumber);
        archerCaptain |= row >= 421 && row <= 423;
    }
    EXPECT_TRUE(archerCaptain) << "a captain of the archers' row waits inside";
}

// The demo's skilled generals cast their skill in the battle: the skill's movie joins the map's
// effect list with its caster, and when it has played the enemies round the cell it was aimed at
// are struck and weakened. The weakness runs out by itself on a living troop, and its attack and
// defence come back to what they were.
TEST_F(DemoBattleWorldTest, AGeneralCastsASkillThatWoundsAndWeakensUntilTheStatusRunsOut) {
    constexpr uint32_t kWeakened = 0x40;
    struct Weakened {
        int attack = 0, defence = 0; // before
        bool ended = false;
    };
    std::map<Troop*, Weakened> weakened;
    std::set<Zu_SkillEffect*> effects;
    int ended = 0, struck = 0;
    // A cast is the computer's chance: the battle is played again from other seeds until one shows.
    for (uint32_t seed : {3u, 5u, 7u, 9u}) {
        if (ended > 0 && struck > 0) break;
        if (seed != 3) {
            TearDown();
            weakened.clear();
            effects.clear();
            ended = struck = 0;
            Start(seed);
        }
        for (int frame = 0; frame < kFrameBudget && ended == 0 && CurrentStageSet(); ++frame) {
            std::map<Troop*, std::pair<int, int>> before;
            std::map<Troop*, int> hp;
            for (Troop* t : Troops())
                if (t->officer) {
                    before[t] = {t->officer->Get(OfficerLayout::kAttack),
                                 t->officer->Get(OfficerLayout::kDefence)};
                    hp[t] = Hp(t);
                }
            Frame();
            if (!CurrentStageSet()) break;
            for (LinkList* list : {TheResourceStore->firstEffects, TheResourceStore->secondEffects})
                for (uintptr_t v = list->First(); v != 0; v = list->Next()) {
                    auto* e = reinterpret_cast<Zu_SkillEffect*>(v);
                    if (e->category != 2 || !e->owner || effects.count(e)) continue;
                    effects.insert(e);
                    EXPECT_NE(SkillBlock(e->id), nullptr);
                }
            const std::vector<Troop*> troops = Troops();
            for (Troop* t : troops) {
                auto seen = weakened.find(t);
                if ((t->statusBits & kWeakened) && seen == weakened.end() && before.count(t)) {
                    weakened[t] = {before[t].first, before[t].second};
                    EXPECT_LT(t->officer->Get(OfficerLayout::kAttack), before[t].first);
                    if (Hp(t) < hp[t]) ++struck;
                } else if (!(t->statusBits & kWeakened) && seen != weakened.end() && !seen->second.ended &&
                           t->state != 13 && !t->deadFlag) {
                    seen->second.ended = true;
                    ++ended;
                    EXPECT_EQ(t->officer->Get(OfficerLayout::kAttack), seen->second.attack);
                    EXPECT_EQ(t->officer->Get(OfficerLayout::kDefence), seen->second.defence);
                }
            }
        }
    }
    EXPECT_FALSE(effects.empty()) << "no skill was cast on the map";
    EXPECT_FALSE(weakened.empty()) << "no troop was weakened";
    EXPECT_GE(struck, 1) << "the skill wounded none of those it weakened";
    EXPECT_GE(ended, 1) << "no weakness ran out on a living troop";
}

// A game saved while a skill's weakness is on its troops and loaded again gives each of them back
// its weakness with the amounts it took and the time it has left; when it runs out the troop has
// the attack and defence it had before it was struck.
TEST_F(DemoBattleWorldTest, AWeaknessSurvivesASaveAndStillRunsOut) {
    constexpr uint32_t kWeakened = 0x40;
    constexpr int kWeakenedSlot = 6; // the status bit's number
    struct Held {
        int attack = 0, defence = 0; // before the weakness
        uint32_t bits = 0;
        Troop::StatusEffect effect;
        int weakAttack = 0, weakDefence = 0;
    };
    std::map<uint32_t, Held> held; // by officer serial
    auto serialOf = [](Troop* t) { return t->officer ? t->officer->serial : 0u; };
    for (uint32_t seed : {3u, 5u, 7u, 9u}) {
        if (seed != 3) {
            TearDown();
            Start(seed);
        }
        std::map<uint32_t, std::pair<int, int>> original;
        for (int frame = 0; frame < kFrameBudget && held.empty() && CurrentStageSet(); ++frame) {
            std::map<uint32_t, std::pair<int, int>> before;
            for (Troop* t : Troops())
                if (t->officer && !(t->statusBits & kWeakened))
                    before[serialOf(t)] = {t->officer->Get(OfficerLayout::kAttack),
                                           t->officer->Get(OfficerLayout::kDefence)};
            Frame();
            if (!CurrentStageSet()) break;
            for (Troop* t : Troops()) {
                if (!(t->statusBits & kWeakened) || !t->officer) continue;
                if (!original.count(serialOf(t)) && before.count(serialOf(t)))
                    original[serialOf(t)] = before[serialOf(t)];
                // Saved while it still has a while to run.
                if (original.count(serialOf(t)) && t->state != 13 && !t->deadFlag &&
                    t->statusEffects[kWeakenedSlot].timer >= 2)
                    held[serialOf(t)] = {original[serialOf(t)].first,
                                         original[serialOf(t)].second,
                                         t->statusBits,
                                         t->statusEffects[kWeakenedSlot],
                                         t->officer->Get(OfficerLayout::kAttack),
                                         t->officer->Get(OfficerLayout::kDefence)};
            }
        }
        if (!held.empty()) break;
    }
    ASSERT_FALSE(held.empty()) << "no troop was weakened";

    ASSERT_EQ(TheGameController->templateTables->SaveGame(5), 1);
    ASSERT_EQ(TheGameController->templateTables->LoadGame(5), 1);
    ASSERT_TRUE(CurrentStageSet());
    // A loaded game opens paused; the computer plays it on.
    std::fill(std::begin(TheBattleMap->sideActive), std::end(TheBattleMap->sideActive), uint8_t(1));
    TheGameController->pauseScreen = 0;
    TheGameController->requestedMode = 1;
    std::map<uint32_t, Troop*> loaded;
    for (Troop* t : Troops())
        if (held.count(serialOf(t))) loaded[serialOf(t)] = t;
    ASSERT_EQ(loaded.size(), held.size());
    for (auto [serial, t] : loaded) {
        const Held& h = held[serial];
        SCOPED_TRACE(serial);
        EXPECT_EQ(t->statusBits, h.bits);
        EXPECT_EQ(t->statusEffects[kWeakenedSlot].timer, h.effect.timer);
        EXPECT_EQ(t->statusEffects[kWeakenedSlot].delta[0], h.effect.delta[0]);
        EXPECT_EQ(t->statusEffects[kWeakenedSlot].delta[1], h.effect.delta[1]);
        EXPECT_EQ(t->officer->Get(OfficerLayout::kAttack), h.weakAttack);
        EXPECT_EQ(t->officer->Get(OfficerLayout::kDefence), h.weakDefence);
    }
    int ended = 0;
    for (int frame = 0; frame < kFrameBudget && !loaded.empty() && CurrentStageSet(); ++frame) {
        Frame();
        const std::vector<Troop*> now = Troops();
        for (auto it = loaded.begin(); it != loaded.end();) {
            Troop* t = it->second;
            const Held& h = held[it->first];
            if (std::find(now.begin(), now.end(), t) == now.end() || t->state == 13 || t->deadFlag) {
                it = loaded.erase(it);
            } else if (!(t->statusBits & kWeakened)) {
                ++ended;
                EXPECT_EQ(t->officer->Get(OfficerLayout::kAttack), h.attack) << it->first;
                EXPECT_EQ(t->officer->Get(OfficerLayout::kDefence), h.defence) << it->first;
                it = loaded.erase(it);
            } else {
                ++it;
            }
        }
    }
    EXPECT_GE(ended, 1) << "no loaded weakness ran out on a living troop";
}

} // namespace
