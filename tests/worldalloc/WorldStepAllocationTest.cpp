// The demo battle's world step, played in this process as the autoplay start begins it, counted
// for heap allocations once the battle is under way: the buffers, path points and frame links it
// reuses have reached their size by then.
//
// This program has an executable of its own because it replaces the global operator new.
#include "bench/CountingNew.h"
#include "windows/DemoBattleFixture.h"

#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "records/Kingdom.h"
#include "troops/TroopSearch.h"
#include "world/BattleMap.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// What is standing on the field, and the missiles and effects in flight. A skill's launch starts
// its movie, whose clip slot is made then; every other step, the shots and the falls among them,
// must ask the heap for nothing.
struct Field {
    int active = 0;
    int64_t positions = 0; // a sum that changes when troops move
    std::vector<uintptr_t> missiles;
    std::vector<uintptr_t> effects;
};

Field LookAtField() {
    Field f;
    Zu_StageSet* stage = CurrentStageSet();
    for (uintptr_t k = stage->kingdoms->First(); k != 0; k = stage->kingdoms->Next()) {
        LinkList& units = reinterpret_cast<Kingdom*>(k)->fieldUnits;
        for (uintptr_t t = units.First(); t != 0; t = units.Next()) {
            const Troop* troop = reinterpret_cast<Troop*>(t);
            f.active += TroopActive(troop) ? 1 : 0;
            f.positions += int64_t(troop->worldX) * 7919 + troop->worldY;
        }
    }
    if (TheBattleMap->missiles)
        for (uintptr_t m = TheBattleMap->missiles->First(); m != 0; m = TheBattleMap->missiles->Next())
            f.missiles.push_back(m);
    for (LinkList* list : {TheResourceStore->firstEffects, TheResourceStore->secondEffects})
        if (list)
            for (uintptr_t e = list->First(); e != 0; e = list->Next())
                f.effects.push_back(e);
    return f;
}

template <class List>
bool Added(const List& was, const List& is, bool (*counts)(uintptr_t)) {
    for (uintptr_t v : is)
        if (std::find(was.begin(), was.end(), v) == was.end() && counts(v)) return true;
    return false;
}

bool Shot(const Field& before, const Field& after) {
    return Added(before.missiles, after.missiles, [](uintptr_t) { return true; });
}

bool SkillLaunched(const Field& before, const Field& after) {
    return Added(before.effects, after.effects,
                 [](uintptr_t e) { return reinterpret_cast<const Zu_SkillEffect*>(e)->category == 2; });
}

class WorldStepAllocationTest : public DemoBattleFixture {};

// Troops march, meet, replan around each other, change action, shoot, fight and fall in these
// steps.
TEST_F(WorldStepAllocationTest, WorldStepsOfTheDemoBattleAllocateNothingButASkillsMovie) {
    // The battle frame steps the world on every fourth frame: the armies close in first, then the
    // kept buffers grow to the battle's size.
    for (int i = 0; i < 400; ++i)
        Frame();
    ASSERT_NE(CurrentStageSet(), nullptr);
    const Field start = LookAtField();
    ASSERT_GT(start.active, 0);
    int looked = 0, shots = 0, falls = 0, allocating = 0;
    for (int i = 0; i < 200; ++i) {
        // The frames between move and draw the troops; the step between them is counted.
        for (int j = 0; j < 3; ++j)
            Frame();
        const Field before = LookAtField();
        const uint64_t made = Allocations.load(std::memory_order_relaxed);
        TheBattleMap->Update();
        const uint64_t allocations = Allocations.load(std::memory_order_relaxed) - made;
        const Field after = LookAtField();
        if (SkillLaunched(before, after)) continue;
        ++looked;
        const bool shot = Shot(before, after), fell = after.active < before.active;
        shots += shot ? 1 : 0;
        falls += fell ? 1 : 0;
        if (allocations != 0) {
            ++allocating;
            std::printf("world step %d (%s%s) with %d troops standing allocated %llu times\n", i,
                        shot ? "a shot " : "", fell ? "a fall " : "", after.active,
                        static_cast<unsigned long long>(allocations));
        }
    }
    // The steps looked at are the battle's own: troops stand, move, shoot and fall in them.
    EXPECT_GT(looked, 100);
    EXPECT_GT(shots, 0);
    EXPECT_GT(falls, 0);
    // Before the buffers and list nodes were kept every step allocated hundreds of times, and a
    // shot or a fall a few; now none does.
    EXPECT_EQ(allocating, 0);
    EXPECT_NE(LookAtField().positions, start.positions);
}

} // namespace
