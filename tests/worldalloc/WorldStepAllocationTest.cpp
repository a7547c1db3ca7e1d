// The demo battle's world step, played in this process as the autoplay start begins it, counted
// for heap allocations once the battle is under way: the buffers, path points and frame links it
// reuses have reached their size by then.
//
// This program has an executable of its own because it replaces the global operator new.
#include "DemoExtraStages.h"
#include "bench/CountingNew.h"
#include "windows/DemoBattleFixture.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/StageCalendar.h"
#include "Program/StageSet.h"
#include "engine/AviClipManager.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "events/EventManager.h"
#include "events/SpeechBox.h"
#include "net/StateCommands.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/StatusTexts.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopSearch.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/MapView.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// What is standing on the field, and the missiles and effects in flight. Every step, the shots,
// the falls, the captures and the skills' launches among them (their movies were opened at the
// stage's start), must ask the heap for nothing.
struct Field {
    int active = 0;
    int captured = 0;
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
            f.captured += (troop->flags & 0x40) != 0 ? 1 : 0;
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

std::vector<uintptr_t> AddedTo(const std::vector<uintptr_t>& was, const std::vector<uintptr_t>& is) {
    std::vector<uintptr_t> added;
    for (uintptr_t v : is)
        if (std::find(was.begin(), was.end(), v) == was.end()) added.push_back(v);
    return added;
}

bool Shot(const Field& before, const Field& after) {
    return !AddedTo(before.missiles, after.missiles).empty();
}

// A skill launched in the step whose movie no earlier launch opened; `cast` keeps the skills seen.
bool FirstLaunchOfASkill(const Field& before, const Field& after, std::set<int16_t>& cast) {
    bool first = false;
    for (uintptr_t e : AddedTo(before.effects, after.effects))
        if (const auto* effect = reinterpret_cast<const Zu_SkillEffect*>(e); effect->category == 2)
            first = cast.insert(effect->id).second || first;
    return first;
}

// One world step as the battle frame runs it after three frames of moving and drawing, with the
// heap requests the step made.
struct Step {
    Field before, after;
    uint64_t allocations = 0;
};

class WorldStepAllocationTest : public DemoBattleFixture {
protected:
    // The opening speech read, as the player clicks it away, and the frames the armies take to
    // close in: the battle is under way, its days passing, whatever the speech's length.
    static void IntoTheBattle() {
        ReadTheOpening();
        for (int i = 0; i < 200; ++i)
            Frame();
    }
    // The frames before it step no world of their own: the battle keeps the game's pace of one
    // step in four frames, its days passing as they do in play, and the counted step is its step.
    Step CountedStep(int framesBefore = 3) {
        for (int j = 0; j < framesBefore; ++j) {
            TheScreenSettings->frameCounter100 = 0;
            Frame();
        }
        Step s;
        if (!CurrentStageSet()) return s;
        s.before = LookAtField();
        const uint64_t made = Allocations.load(std::memory_order_relaxed);
        InMeasuredFrame = true; // a breakpoint on AllocationInFrame shows who asks
        TheBattleMap->Update();
        InMeasuredFrame = false;
        s.allocations = Allocations.load(std::memory_order_relaxed) - made;
        s.after = LookAtField();
        return s;
    }
};

// The battle of seed 1: red's archer general casts as the armies meet and lives to cast again.
// In the battle of seed 3 the first caster is red's too, and red's field army is routed before he
// may cast a second time.
class SkillCastAllocationTest : public WorldStepAllocationTest {
protected:
    uint32_t Seed() const override { return 1; }
};

// Troops march, meet, replan around each other, change action, shoot, fight and fall in these
// steps.
TEST_F(WorldStepAllocationTest, WorldStepsOfTheDemoBattleAllocateNothing) {
    // The battle frame steps the world on every fourth frame: the armies close in first, then the
    // kept buffers grow to the battle's size.
    ASSERT_NO_FATAL_FAILURE(IntoTheBattle());
    ASSERT_NE(CurrentStageSet(), nullptr);
    const Field start = LookAtField();
    ASSERT_GT(start.active, 0);
    const int32_t firstDay = CurrentStageSet()->daysElapsed;
    int32_t lastDay = firstDay;
    int64_t positions = start.positions;
    int looked = 0, shots = 0, falls = 0, firstLaunches = 0, allocating = 0;
    size_t mostInFlight = start.missiles.size();
    std::set<int16_t> skillsCast;
    // The battle may be won inside them: red's field army falls early in this one.
    for (int i = 0; i < 200 && CurrentStageSet(); ++i) {
        // The frames between move and draw the troops; the step between them is counted.
        const Step step = CountedStep();
        if (!CurrentStageSet()) break;
        lastDay = CurrentStageSet()->daysElapsed;
        positions = step.after.positions;
        const Field& before = step.before;
        const Field& after = step.after;
        const uint64_t allocations = step.allocations;
        // A new high of missiles in flight and a capture's loot take what the stage's start made.
        mostInFlight = std::max(mostInFlight, after.missiles.size());
        ++looked;
        const bool launched = FirstLaunchOfASkill(before, after, skillsCast);
        firstLaunches += launched ? 1 : 0;
        const bool shot = Shot(before, after), fell = after.active < before.active;
        shots += shot ? 1 : 0;
        falls += fell ? 1 : 0;
        if (allocations != 0) {
            ++allocating;
            std::printf("world step %d (%s%s%s) with %d troops standing allocated %llu times\n", i,
                        shot ? "a shot " : "", fell ? "a fall " : "",
                        launched ? "a skill's first launch " : "", after.active,
                        static_cast<unsigned long long>(allocations));
        }
    }
    // The steps looked at are the battle's own: its days pass, troops stand, move, shoot and fall
    // in them.
    EXPECT_GT(looked, 100);
    EXPECT_GT(lastDay, firstDay) << "the world was held";
    EXPECT_GT(shots, 0);
    EXPECT_GT(falls, 0);
    std::printf("%d steps looked at, %d with a skill's first launch\n", looked, firstLaunches);
    // Before the buffers and list nodes were kept every step allocated hundreds of times, a shot
    // or a fall a few and a skill's first launch some fifteen; now none does.
    EXPECT_EQ(allocating, 0);
    EXPECT_NE(positions, start.positions);
}

} // namespace

// The battle's first cast asks the heap for nothing: its movie was opened, and its frames decoded,
// at the stage's start. A general then casts his skill again where the player looks at him: the
// effect takes an ended one's memory and its list node, the skill's movie its kept slot with the
// streams and frame buffers of the first cast, and the movie plays on the run's frame clock with
// no timer to make: nothing of it asks the heap.
TEST_F(SkillCastAllocationTest, ASkillCastAgainInSightReplaysItsKeptMovieAndAsksTheHeapForNothing) {
    auto skillCast = [](const Step& s) -> Zu_SkillEffect* {
        for (uintptr_t v : AddedTo(s.before.effects, s.after.effects))
            if (auto* e = reinterpret_cast<Zu_SkillEffect*>(v); e->category == 2 && e->owner) return e;
        return nullptr;
    };
    // The battle's first cast, as the computer chooses it once the armies have closed in, shown
    // on the screen.
    ASSERT_NO_FATAL_FAILURE(ReadTheOpening());
    Troop* caster = nullptr;
    int16_t skill = -1;
    int slot = -1;
    for (int i = 0; i < 700 && !caster && CurrentStageSet(); ++i) {
        const Step s = CountedStep();
        if (Zu_SkillEffect* e = skillCast(s)) {
            caster = e->owner;
            skill = e->id;
            slot = e->clipSlot;
            // Its movie was opened and its frames decoded at the stage's start.
            EXPECT_EQ(s.allocations, 0u) << "the battle's first cast";
        }
    }
    ASSERT_NE(caster, nullptr) << "no skill was cast";
    ASSERT_TRUE(slot >= 0 && slot < AviClipManager::kSlots);
    ASSERT_EQ(TheAviClipManager.mode[slot] & AviClipManager::kShowNoMovie, 0)
        << "the first cast was not shown";
    const Zu_AviFile& clip = TheAviClipManager.clips[slot];
    ASSERT_TRUE(clip.HasColourStream()) << "the skill's movie did not open";
    const Zu_AviStream* stream = clip.colour;
    // Once that cast has played out and he may cast again, the player looks at him (as a click on
    // the small map does) and he is ordered to cast it where he stands, through the command the
    // computer's choice sends.
    for (int i = 0; i < 300 && CurrentStageSet() && caster->skillLaunched != 0; ++i)
        CountedStep();
    ASSERT_TRUE(CurrentStageSet() && TroopActive(caster)) << "the caster is gone";
    ASSERT_EQ(clip.colour, stream);
    const uint8_t* frames = clip.colour->outputBuffer;
    ASSERT_NE(frames, nullptr);
    TheGameController->gameScreen->SetViewOrigin(std::max(0, (caster->pixelX - 400) / 40),
                                                 std::max(0, (caster->pixelY - 300) / 10) & ~1);
    NetCmdEngage(caster, nullptr, caster->cellX, caster->cellY, skill);
    Zu_SkillEffect* again = nullptr;
    for (int i = 0; i < 100 && !again && CurrentStageSet(); ++i) {
        const Step s = CountedStep();
        again = skillCast(s);
        if (!again) continue;
        EXPECT_EQ(s.after.active, s.before.active) << "nobody falls in the step that casts";
        EXPECT_EQ(s.allocations, 0u);
    }
    ASSERT_NE(again, nullptr) << "the general did not cast again";
    EXPECT_EQ(TheAviClipManager.mode[again->clipSlot] & AviClipManager::kShowNoMovie, 0) << "not shown";
    EXPECT_EQ(again->clipSlot, slot);
    // The movie plays again from the kept streams and buffers, on the frame clock.
    bool played = false;
    for (int i = 0; i < 200 && CurrentStageSet() && caster->skillLaunched != 0; ++i) {
        CountedStep();
        if (clip.colour && clip.colour->playing) {
            played = true;
            EXPECT_TRUE(clip.followsFrameClock);
            EXPECT_EQ(clip.colour, stream);
            EXPECT_EQ(clip.colour->outputBuffer, frames);
        }
        EXPECT_FALSE(clip.TimerRunning());
    }
    EXPECT_TRUE(played) << "the movie did not play again";
}

// The opening speech typed out in the battle's frames to its end: its characters are drawn with the
// fonts and glyphs the stage's start made ready, so no frame of it asks the heap, the first ones
// included. Its box is opened by the frame before the counted ones.
TEST_F(WorldStepAllocationTest, TheOpeningSpeechIsTypedWithoutAllocating) {
    for (int f = 0; f < 200 && !TheGameController->speechBox; ++f)
        Frame();
    ASSERT_NE(TheGameController->speechBox, nullptr) << "the stage opened with no speech";
    const auto* box = static_cast<const SpeechBox*>(TheGameController->speechBox);
    int allocating = 0, frames = 0;
    for (; frames < 5000 && TheGameController->speechBox == box && !box->done; ++frames) {
        const uint64_t made = Allocations.load(std::memory_order_relaxed);
        InMeasuredFrame = true; // a breakpoint on AllocationInFrame shows who asks
        Frame();
        InMeasuredFrame = false;
        const uint64_t allocations = Allocations.load(std::memory_order_relaxed) - made;
        if (allocations != 0) {
            ++allocating;
            std::printf("speech frame %d allocated %llu times\n", frames,
                        static_cast<unsigned long long>(allocations));
        }
    }
    ASSERT_EQ(TheGameController->speechBox, box) << "the speech went before it was typed";
    EXPECT_TRUE(box->done) << "typed " << box->textPosition << " bytes in " << frames << " frames";
    EXPECT_EQ(allocating, 0);
}

// The battle frame's drawing of the running battle: the terrain, the map markers and the objects
// (troops with their name labels, buildings in their owners' colours, effects). The glyphs, the
// recoloured buildings and the effect animations were made at the stage's start, so no frame
// asks the heap.
TEST_F(WorldStepAllocationTest, TheBattleFramesDrawingAsksTheHeapForNothing) {
    ASSERT_NO_FATAL_FAILURE(IntoTheBattle());
    ASSERT_NE(CurrentStageSet(), nullptr);
    MapView& view = *TheGameController->gameScreen;
    int allocating = 0, withTroops = 0;
    for (int i = 0; i < 200 && CurrentStageSet(); ++i) {
        Frame();
        int inView = 0;
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
            for (Troop* t : ListValues<Troop>(k->fieldUnits))
                inView += TroopActive(t) && t->cellX >= view.viewX &&
                                  t->cellX < view.viewX + MapView::kViewColumns &&
                                  2 * t->cellY >= view.viewY && 2 * t->cellY < view.viewY + MapView::kViewRows
                              ? 1
                              : 0;
        withTroops += inView > 0 ? 1 : 0;
        const uint64_t made = Allocations.load(std::memory_order_relaxed);
        view.DrawTerrain();
        TheResourceStore->DrawMapMarkers();
        view.DrawObjects();
        const uint64_t allocations = Allocations.load(std::memory_order_relaxed) - made;
        if (allocations != 0) {
            ++allocating;
            std::printf("drawing %d with %d troops in view allocated %llu times\n", i, inView,
                        static_cast<unsigned long long>(allocations));
        }
    }
    EXPECT_GT(withTroops, 100) << "the view showed no battle";
    EXPECT_EQ(allocating, 0);
}

// A main castle taken where the player looks: its buildings are drawn in the taker's colours from
// the copies the stage's start made, and its drawing asks the heap for nothing.
TEST_F(WorldStepAllocationTest, ACastleTakenInSightIsDrawnInItsNewColoursWithoutAllocating) {
    ASSERT_NO_FATAL_FAILURE(IntoTheBattle());
    ASSERT_NE(CurrentStageSet(), nullptr);
    const std::vector<Kingdom*> kingdoms = ListValues<Kingdom>(*CurrentStageSet()->kingdoms);
    City* castle = nullptr;
    Kingdom* taker = nullptr;
    for (Kingdom* k : kingdoms)
        for (City* c : ListValues<City>(k->cities))
            if (!castle && c->Kind() == 0)
                for (Kingdom* other : kingdoms)
                    if (!taker && other != k && other->nationIndex > 0) {
                        castle = c;
                        taker = other;
                    }
    ASSERT_TRUE(castle && taker) << "no main castle and a kingdom to take it";
    MapView& view = *TheGameController->gameScreen;
    view.SetViewOrigin(std::max(0, castle->CellX() - 10), std::max(0, castle->CellY() - 28) & ~1);
    auto countedDrawing = [&view] {
        const uint64_t made = Allocations.load(std::memory_order_relaxed);
        InMeasuredFrame = true; // a breakpoint on AllocationInFrame shows who asks
        view.DrawTerrain();
        TheResourceStore->DrawMapMarkers();
        view.DrawObjects();
        InMeasuredFrame = false;
        return Allocations.load(std::memory_order_relaxed) - made;
    };
    // Its buildings in the view, by their owner's mark.
    auto markedCells = [&view](int mark) {
        int n = 0;
        for (int y = view.viewY; y < view.viewY + MapView::kViewRows; ++y)
            for (int x = view.viewX; x < view.viewX + MapView::kViewColumns; ++x)
                if (const MapCell* cell = TheBattleMap->CellAt(x, y); cell && cell->ownerMark == mark) ++n;
        return n;
    };
    ASSERT_GT(markedCells(castle->ownerSide + 100), 0) << "the castle's buildings are not in view";
    EXPECT_EQ(countedDrawing(), 0u) << "the castle in its first owner's colours";
    taker->TakeCity(nullptr, castle);
    ASSERT_EQ(castle->ownerSide, taker->nationIndex);
    ASSERT_GT(markedCells(taker->nationIndex + 100), 0) << "the buildings kept their old owner's mark";
    EXPECT_EQ(countedDrawing(), 0u) << "the castle in its taker's colours";
}

// A skill's movie whose slot was closed (as a slot given to another skill is) opens again from the
// streams its closing kept: the cast that opens it asks the heap for nothing and plays the same
// stream.
TEST_F(SkillCastAllocationTest, ASkillMovieOpenedAgainAfterItsSlotClosedTakesItsKeptStreams) {
    ASSERT_NO_FATAL_FAILURE(ReadTheOpening());
    Troop* caster = nullptr;
    int16_t skill = -1;
    int slot = -1;
    for (int i = 0; i < 700 && !caster && CurrentStageSet(); ++i) {
        const Step s = CountedStep();
        for (uintptr_t v : AddedTo(s.before.effects, s.after.effects))
            if (auto* e = reinterpret_cast<Zu_SkillEffect*>(v); e->category == 2 && e->owner) {
                caster = e->owner;
                skill = e->id;
                slot = e->clipSlot;
            }
    }
    ASSERT_NE(caster, nullptr) << "no skill was cast";
    ASSERT_TRUE(slot >= 0 && slot < AviClipManager::kSlots);
    for (int i = 0; i < 300 && CurrentStageSet() && caster->skillLaunched != 0; ++i)
        CountedStep();
    ASSERT_TRUE(CurrentStageSet() && TroopActive(caster)) << "the caster is gone";
    Zu_AviFile& clip = TheAviClipManager.clips[slot];
    ASSERT_TRUE(clip.HasColourStream());
    const Zu_AviStream* stream = clip.colour;
    clip.Close();
    ASSERT_FALSE(clip.HasColourStream());
    TheGameController->gameScreen->SetViewOrigin(std::max(0, (caster->pixelX - 400) / 40),
                                                 std::max(0, (caster->pixelY - 300) / 10) & ~1);
    NetCmdEngage(caster, nullptr, caster->cellX, caster->cellY, skill);
    Zu_SkillEffect* again = nullptr;
    for (int i = 0; i < 100 && !again && CurrentStageSet(); ++i) {
        const Step s = CountedStep();
        for (uintptr_t v : AddedTo(s.before.effects, s.after.effects))
            if (auto* e = reinterpret_cast<Zu_SkillEffect*>(v); e->category == 2 && e->owner == caster)
                again = e;
        if (again) EXPECT_EQ(s.allocations, 0u);
    }
    ASSERT_NE(again, nullptr) << "the general did not cast again";
    const Zu_AviFile& opened = TheAviClipManager.clips[again->clipSlot];
    ASSERT_TRUE(opened.HasColourStream()) << "the movie did not open again";
    EXPECT_EQ(opened.colour, stream);
}

// The cities' calendar step, made in every battle frame: a computer city told to send a sortie
// counts its ready units at each step and waits while they are too few. That walk, and the walk
// over its sub-castles, ask the heap for nothing.
TEST_F(WorldStepAllocationTest, ACityWaitingForItsSortieCountsItsUnitsWithoutAllocating) {
    // The opening talk holds the calendar while it runs.
    auto talking = [] {
        const GameController* c = TheGameController;
        return c->running != 1 || (c->eventManager && c->eventManager->runnerActive);
    };
    ASSERT_NO_FATAL_FAILURE(IntoTheBattle());
    ASSERT_NE(CurrentStageSet(), nullptr);
    ASSERT_FALSE(talking());
    City* fort = CityNamed("Red Fort");
    ASSERT_NE(fort, nullptr);
    const int32_t held = fort->units.GetCount();
    ASSERT_GT(held, 0) << "the fort holds no units to count";
    // Every city walks its sub-castles at its turn.
    int withSubCastles = 0;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (City* c : ListValues<City>(k->cities))
            withSubCastles += c->subCastles.GetCount() > 0 ? 1 : 0;
    ASSERT_GT(withSubCastles, 0);
    // More than it holds: it never has enough ready, so it counts again at every city turn.
    fort->sortieCount = held + 1;
    ScreenSettings* s = TheScreenSettings;
    // The first turn grows the kept buffers to the fort's lists.
    StageCalendarStep();
    int cityTurns = 0, allocating = 0;
    for (int i = 0; i < 200 && CurrentStageSet(); ++i) {
        const uint64_t made = Allocations.load(std::memory_order_relaxed);
        StageCalendarStep();
        const uint64_t allocations = Allocations.load(std::memory_order_relaxed) - made;
        // A new day files its records and reports; those steps are not looked at.
        if (s->calendarStepFrames == 0) continue;
        if (s->calendarStepCount == 0) ++cityTurns;
        if (allocations != 0) {
            ++allocating;
            std::printf("calendar step %d allocated %llu times\n", i,
                        static_cast<unsigned long long>(allocations));
        }
    }
    EXPECT_GT(cityTurns, 100);
    // The fort was still waiting, so every turn walked its units.
    EXPECT_EQ(fort->sortieCount, held + 1);
    EXPECT_EQ(allocating, 0);
}

// The troop steps that walk a list while it may change, each on the battle's own troops: a skill
// cast on himself by a general whose band shares it, a band routed off the map and set on it again,
// a side's field troops all ordered on, a nearest-enemy search over the kingdoms at war, and a
// city's wall unit sent out with its band. Each walks a kept buffer and asks the heap for nothing.
TEST_F(WorldStepAllocationTest, TroopStepsOverBandsAndSidesAskTheHeapForNothing) {
    ASSERT_NO_FATAL_FAILURE(IntoTheBattle());
    ASSERT_NE(CurrentStageSet(), nullptr);
    Troop* leader = nullptr;
    Kingdom* side = nullptr;
    Zu_StageSet* stage = CurrentStageSet();
    for (uintptr_t k = stage->kingdoms->First(); k != 0 && !leader; k = stage->kingdoms->Next())
        for (uintptr_t v = reinterpret_cast<Kingdom*>(k)->fieldUnits.First(); v != 0 && !leader;
             v = reinterpret_cast<Kingdom*>(k)->fieldUnits.Next()) {
            auto* t = reinterpret_cast<Troop*>(v);
            if (TroopActive(t) && t->leaderFlag && !t->hidden && t->order && t->officer && t->followers &&
                t->followers->GetCount() > 1) {
                leader = t;
                side = reinterpret_cast<Kingdom*>(k);
            }
        }
    ASSERT_NE(leader, nullptr) << "no general leads a band on the field";
    const auto counted = [](const auto& step) {
        const uint64_t made = Allocations.load(std::memory_order_relaxed);
        InMeasuredFrame = true;
        step();
        InMeasuredFrame = false;
        return Allocations.load(std::memory_order_relaxed) - made;
    };

    // A self skill that the band shares: the first skill of the table made one for this cast.
    int32_t number = 1;
    while (number < kSkillTableSize && !SkillTable[number])
        ++number;
    ASSERT_LT(number, kSkillTableSize);
    uint8_t* skill = SkillTable[number];
    std::vector<uint8_t> kept(skill, skill + 196);
    const int32_t self[4][2] = {{28, 0}, {56, 1}, {60, 3}, {24, 0}}; // no state, on himself, kind 3, free
    for (const auto& column : self)
        std::memcpy(skill + column[0], &column[1], 4);
    Zu_SkillEffect cast;
    cast.id = int16_t(number);
    const int32_t followersBefore = leader->followers->GetCount();
    EXPECT_EQ(counted([&] { leader->TakeSkillHit(&cast); }), 0u) << "a self skill on a general's band";
    std::copy(kept.begin(), kept.end(), skill);

    EXPECT_EQ(counted([&] { leader->MarkRemoved(); }), 0u) << "a band routed off the map";
    EXPECT_NE(leader->flags & 0x16, 0);
    EXPECT_EQ(counted([&] { leader->ResetByKind(); }), 0u) << "a band set on the map again";
    EXPECT_EQ(leader->followers->GetCount(), followersBefore);

    const int8_t state = leader->order->orderState;
    EXPECT_EQ(counted([&] { leader->OrderAllInState(state, 0); }), 0u) << "a side's troops sent to assault";
    EXPECT_EQ(counted([&] { leader->AttackNearestEnemy(-1); }), 0u) << "the nearest enemy sought";

    // The general made an archer waiting in the stock of a city of his side, for the wall to take.
    City* city = nullptr;
    for (City* c : TheBattleMap->cities)
        if (c && !c->dead && c->ownerSide == side->nationIndex && c->Kind() == 0) city = c;
    ASSERT_NE(city, nullptr);
    const int32_t person = leader->officer->Get(OfficerLayout::kPersonNumber);
    leader->officer->Set(OfficerLayout::kPersonNumber, 421);
    city->reserve.Add(uintptr_t(leader));
    bool out = false;
    EXPECT_EQ(counted([&] { out = ApplyCityAction(city, city->CellX(), city->CellY()); }), 0u)
        << "a stock's archer sent out to the wall";
    EXPECT_TRUE(out);
    EXPECT_FALSE(city->reserve.ContainsPtr(uintptr_t(leader)));
    leader->officer->Set(OfficerLayout::kPersonNumber, person);
}

// Generals with escorts are ordered into their sides' nearest cities, one after the other: each
// walks there through the world steps and goes in with his company. The first entry grows the kept
// walk buffers to the battle's size; the step that takes the second band inside asks the heap for
// nothing.
TEST_F(WorldStepAllocationTest, ABandGoingIntoItsCityAsksTheHeapForNothing) {
    ASSERT_NO_FATAL_FAILURE(IntoTheBattle());
    ASSERT_NE(CurrentStageSet(), nullptr);
    struct Band {
        Troop* leader;
        City* home;
        int64_t distance;
    };
    std::vector<Band> bands;
    Zu_StageSet* stage = CurrentStageSet();
    for (uintptr_t k = stage->kingdoms->First(); k != 0; k = stage->kingdoms->Next()) {
        LinkList& units = reinterpret_cast<Kingdom*>(k)->fieldUnits;
        for (uintptr_t v = units.First(); v != 0; v = units.Next()) {
            auto* t = reinterpret_cast<Troop*>(v);
            if (!TroopActive(t) || !t->leaderFlag || t->hidden || !t->followers ||
                t->followers->GetCount() == 0)
                continue;
            Band nearest{t, nullptr, INT64_MAX};
            for (City* c : TheBattleMap->cities) {
                if (!c || c->dead || c->ownerSide != t->owner ||
                    (c->Kind() != 0 && c->Kind() != 1 && c->Kind() != 6))
                    continue;
                const int64_t dx = c->CellX() - t->cellX, dy = c->CellY() / 2 - t->cellY;
                if (dx * dx + dy * dy < nearest.distance) nearest = Band{t, c, dx * dx + dy * dy};
            }
            if (nearest.home) bands.push_back(nearest);
        }
    }
    std::sort(bands.begin(), bands.end(),
              [](const Band& a, const Band& b) { return a.distance < b.distance; });
    ASSERT_GE(bands.size(), 2u) << "not two generals with escorts and a city of their side";
    for (int n = 0; n < 2; ++n) {
        const Band& b = bands[size_t(n)];
        bool entered = false;
        for (int i = 0; i < 1500 && !entered && CurrentStageSet() && TroopActive(b.leader); ++i) {
            // The computer leads his side too: the order is given again whenever it has turned him.
            if (b.leader->targetObject != b.home) NetCmd09(b.leader, b.home, -1);
            const Step s = CountedStep();
            // A unit of the city's own goes on its list (shown at the gate or hidden inside); a
            // field general's escorts wait inside.
            bool inside = b.leader->hidden != 0;
            for (uintptr_t v = b.home->units.First(); v != 0 && !inside; v = b.home->units.Next())
                inside = v == uintptr_t(b.leader);
            if (b.leader->followers)
                for (uintptr_t v = b.leader->followers->First(); v != 0 && !inside;
                     v = b.leader->followers->Next())
                    inside = reinterpret_cast<Troop*>(v)->hidden != 0;
            if (!inside) continue;
            entered = true;
            if (n == 1) EXPECT_EQ(s.allocations, 0u) << "the step that took the second band inside";
        }
        ASSERT_TRUE(entered) << "general " << n << " did not reach his city";
    }
}

// Each side's generals are sent at the other's nearest city, through the order the computer
// gives: red's until the status line names the blue city they strike, then blue's until the red
// city falls. The steps in which walls are struck, the line is made, guards come out, the city
// changes hands and its attackers are recalled ask the heap for nothing.
TEST_F(WorldStepAllocationTest, CitiesAttackedAndTakenInTheWorldStepsAskTheHeapForNothing) {
    ASSERT_NO_FATAL_FAILURE(IntoTheBattle());
    ASSERT_NE(CurrentStageSet(), nullptr);
    Kingdom* red = KingdomNamed("Blue Banner");
    Kingdom* blue = KingdomNamed("Red River");
    ASSERT_TRUE(red && blue);
    ASSERT_EQ(CurrentStageSet()->playerSide, red->nationIndex);
    auto leaders = [](Kingdom* k) {
        std::vector<Troop*> out;
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            if (TroopActive(t) && t->leaderFlag && !t->hidden && t->OfficerKind() == 1) out.push_back(t);
        return out;
    };
    // The city of `k` nearest to the generals.
    auto nearestCity = [](Kingdom* k, const std::vector<Troop*>& generals) {
        City* nearest = nullptr;
        int64_t best = INT64_MAX;
        for (City* c : ListValues<City>(k->cities)) {
            int64_t d = 0;
            for (const Troop* t : generals)
                d += std::abs(c->CellX() - t->cellX) + std::abs(c->CellY() / 2 - t->cellY);
            if (d < best) {
                best = d;
                nearest = c;
            }
        }
        return nearest;
    };
    const std::vector<Troop*> blueGenerals = leaders(blue), redGenerals = leaders(red);
    ASSERT_FALSE(blueGenerals.empty());
    ASSERT_FALSE(redGenerals.empty());
    City* redCity = nearestCity(red, blueGenerals);
    City* blueCity = nearestCity(blue, redGenerals);
    ASSERT_TRUE(redCity && blueCity);
    const std::string attackedLine = UnderAttackText(*redCity).c_str();
    bool lineShown = false;
    int taken = -1, looked = 0, allocating = 0, captures = 0;
    size_t mostInFlight = LookAtField().missiles.size();
    for (int i = 0; i < 3000 && CurrentStageSet() && (taken < 0 || i < taken + 100); ++i) {
        // The attackers are ordered again whenever the computer has turned them.
        auto send = [](const std::vector<Troop*>& generals, City* city) {
            for (Troop* t : generals)
                if (TroopActive(t) && t->targetObject != city) NetCmd09(t, city, -1);
        };
        if (!lineShown)
            send(blueGenerals, redCity);
        else if (taken < 0)
            send(redGenerals, blueCity);
        const Step s = CountedStep();
        if (!CurrentStageSet()) break;
        if (!lineShown && std::string(MainPanel()->lineText) == attackedLine) {
            lineShown = true;
            EXPECT_NE(redCity->underAttack, 0);
            for (Troop* t : blueGenerals)
                if (TroopActive(t)) NetCmdHalt(t);
        }
        if (taken < 0 && blueCity->ownerSide == red->nationIndex) taken = i;
        // Every step is looked at: the missiles' memory and the loot's draw were made at the
        // stage's start, so a new high of missiles in flight and a capture ask for nothing too.
        mostInFlight = std::max(mostInFlight, s.after.missiles.size());
        captures += s.after.captured > s.before.captured ? 1 : 0;
        ++looked;
        if (s.allocations != 0) {
            ++allocating;
            std::printf("world step %d (%s) allocated %llu times\n", i,
                        !lineShown  ? "red city attacked"
                        : taken < 0 ? "blue city attacked"
                                    : "blue city taken",
                        static_cast<unsigned long long>(s.allocations));
        }
    }
    ASSERT_NE(CurrentStageSet(), nullptr) << "the stage ended";
    EXPECT_TRUE(lineShown) << "the status line did not name the attacked red city";
    ASSERT_GE(taken, 0) << "the blue city did not fall";
    EXPECT_GT(looked, 100);
    std::printf("%d steps looked at, %zu missiles in flight at most, %d with a capture\n", looked,
                mostInFlight, captures);
    EXPECT_EQ(allocating, 0);
}

namespace {

// The demo battle with blue's mill made a bandits' camp ("Wolf Camp", kind 6).
class CampStageAllocationTest : public WorldStepAllocationTest {
protected:
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoExtraStages(where, error)) << error;
    }
    const char* StageFile() const override { return "stage06.stg"; }
    // A counted step whose frames before it step no world of their own: the one step that takes
    // the camp is then the counted one.
    Step OnlyCountedSteps() {
        for (int j = 0; j < 3; ++j) {
            TheScreenSettings->frameCounter100 = 0;
            Frame();
        }
        TheScreenSettings->frameCounter100 = 0;
        return CountedStep(0);
    }
};

// Red's generals are sent at the camp until they break in: the step that takes it posts new guards
// at its gates (fresh generals and troops of the taker) and asks the heap for nothing, as no step of
// the attack does.
TEST_F(CampStageAllocationTest, ACampTakenInTheWorldStepsPostsNewGuardsWithoutAllocating) {
    ASSERT_NO_FATAL_FAILURE(IntoTheBattle());
    ASSERT_NE(CurrentStageSet(), nullptr);
    City* camp = CityNamed("Wolf Camp");
    Kingdom* blue = KingdomNamed("Red River");
    ASSERT_TRUE(camp && blue);
    ASSERT_EQ(camp->Kind(), 6);
    ASSERT_NE(camp->ownerSide, blue->nationIndex);
    std::vector<Troop*> attackers;
    for (Troop* t : ListValues<Troop>(blue->fieldUnits))
        if (TroopActive(t) && t->leaderFlag && !t->hidden && t->OfficerKind() == 1) attackers.push_back(t);
    ASSERT_FALSE(attackers.empty());
    // By their generals' serials: the new guards may take the storage of the old.
    std::vector<uint32_t> guardsBefore;
    for (const Troop* g : camp->garrison)
        if (g) guardsBefore.push_back(g->UnitId());
    ASSERT_FALSE(guardsBefore.empty());
    int taken = -1, looked = 0, allocating = 0;
    uint64_t takingStep = 0;
    for (int i = 0; i < 4000 && CurrentStageSet() && taken < 0; ++i) {
        for (Troop* t : attackers)
            if (TroopActive(t) && t->targetObject != camp) NetCmd09(t, camp, -1);
        const Step s = OnlyCountedSteps();
        if (!CurrentStageSet()) break;
        ++looked;
        if (camp->ownerSide == blue->nationIndex) {
            taken = i;
            takingStep = s.allocations;
        }
        if (s.allocations != 0) {
            ++allocating;
            std::printf("world step %d (%s) allocated %llu times\n", i,
                        taken < 0 ? "camp attacked" : "camp taken",
                        static_cast<unsigned long long>(s.allocations));
        }
    }
    ASSERT_NE(CurrentStageSet(), nullptr) << "the stage ended";
    ASSERT_GE(taken, 0) << "the camp did not fall";
    std::printf("%d steps looked at, the camp taken at step %d\n", looked, taken);
    // New guards at both gates, red's, on red's field list, with generals of their own.
    int posted = 0;
    for (Troop* g : camp->garrison) {
        if (!g) continue;
        ++posted;
        ASSERT_NE(g->officer, nullptr);
        EXPECT_EQ(std::find(guardsBefore.begin(), guardsBefore.end(), g->UnitId()), guardsBefore.end())
            << "an old guard";
        EXPECT_EQ(g->owner, blue->nationIndex);
        EXPECT_EQ(g->officer->ownerSide, blue->nationIndex);
        EXPECT_TRUE(blue->fieldUnits.Find(reinterpret_cast<uintptr_t>(g)));
    }
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(takingStep, 0u) << "the step that took the camp";
    EXPECT_EQ(allocating, 0);
    // The battle's end gives every troop's storage back, the new guards' with the rest: the next
    // battle starts with all of it waiting.
    TearDownProgram();
    EXPECT_GT(KeptObjects<Troop>::Made(), 0u);
    EXPECT_EQ(KeptObjects<Troop>::Waiting(), KeptObjects<Troop>::Made());
}

} // namespace
