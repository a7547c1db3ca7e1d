// Troops made while the battle runs, by the stage's own rules: a camp that sends out a band (a
// general leading his escorts) once its days have passed, and an event that brings thirty generals
// into a kingdom's city. Together they make more than the thirty-two troops every stage keeps room
// for; the stage's start counts the camp's band and the event's generals into its kept storage, so
// they take no memory from the heap.
#include "DemoExtraStages.h"
#include "DemoGeneratedGenerals.h"
#include "DemoStage.h"
#include "bench/AllocationCount.h"
#include "windows/DemoBattleFixture.h"

#include "Program/StageSet.h"
#include "engine/KeptObjects.h"
#include "engine/LinkList.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "records/City.h"
#include "records/CityWorks.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/FollowerList.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr int32_t kMill = 2; // the demo stage's Blue Mill
constexpr int kEscorts = 8;  // the camp's general brings all he may
constexpr int kEventGenerals = 30;
constexpr int32_t kNewGeneralsEvent = 40;
constexpr int32_t kOpeningEvent = 1;
constexpr int32_t kEventsFiredCode = 3, kAddGarrisonGeneral = 16;

// A row of the demo's general table of the kind asked (1 a general, 2 a plain soldier).
int32_t TemplateRow(int32_t attribute) {
    for (int row = 1; row < 420; ++row) {
        std::array<uint8_t, OfficerLayout::kSize> block{};
        if (!DemoGeneratedGeneral(row, block)) continue;
        OfficerRecord o(0, -1);
        std::copy(block.begin(), block.end(), o.block);
        if (o.Get(OfficerLayout::kAttribute) == attribute) return row;
    }
    return -1;
}

// Blue Mill made a camp that sends out its first general with eight escorts from its second day
// on, and an event, fired once the opening has run, that adds thirty generals to blue's first city.
void ReworkMillAsBandCamp(LinkList& events) {
    City* mill = TheBattleMap ? TheBattleMap->CityById(kMill) : nullptr;
    if (!mill) return;
    mill->SetInt(CityLayout::kKind, 7);
    mill->SetInt(CityWorkColumns::kSpawnDays, 1);
    mill->SetInt(CityWorkColumns::kRespawnDays, 1);
    auto* model = reinterpret_cast<OfficerRecord*>(mill->generals.First());
    if (!model) {
        model = new OfficerRecord(mill->ownerSide, TemplateRow(1));
        mill->generals.Add(uintptr_t(model));
    }
    model->Set(OfficerLayout::kAttribute, 1);
    for (uint32_t i = 0; i < kEscorts; ++i)
        model->Set(OfficerLayout::kEscorts + 4 * i, TemplateRow(2));

    auto* e = new events::EventRecord;
    e->SetText(EventLayout::kName, EventLayout::kNameBytes, "New generals");
    e->SetInt(EventLayout::kId, kNewGeneralsEvent);
    e->SetInt(EventLayout::kCode, kEventsFiredCode);
    e->SetInt(EventLayout::kParam1, kOpeningEvent);
    for (int i = 0; i < kEventGenerals; ++i) {
        e->NewStep();
        auto* step = reinterpret_cast<EventStep*>(e->steps.Last());
        step->SetInt(EventStepLayout::kCode, kAddGarrisonGeneral);
        step->SetInt(EventStepLayout::kGeneral, TemplateRow(1));
        step->SetInt(EventStepLayout::kTarget, mill->ownerSide);
    }
    events.Add(uintptr_t(e));
}

class MadeInBattleAllocationTest : public DemoBattleFixture {
protected:
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoExtraStages(where, error)) << error;
        ASSERT_TRUE(WriteDemoStageAs(where, "stage06", 6, nullptr, error, ReworkMillAsBandCamp)) << error;
    }
    const char* StageFile() const override { return "stage06.stg"; }

    // Every troop of the stage: on the field and in the cities.
    static int TroopsThatExist() {
        int n = 0;
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms)) {
            n += k->fieldUnits.GetCount();
            for (City* c : ListValues<City>(k->cities))
                n += c->units.GetCount();
        }
        return n;
    }
};

TEST_F(MadeInBattleAllocationTest, ACampsBandAndAnEventsGeneralsTakeStorageKeptFromTheStart) {
    City* mill = CityNamed("Wolf Camp");
    ASSERT_NE(mill, nullptr);
    ASSERT_EQ(mill->Kind(), 7);
    const int32_t row = TemplateRow(1);
    ASSERT_GT(row, 0);
    const size_t troopsMade = KeptObjects<Troop>::Made(), generalsMade = KeptObjects<OfficerRecord>::Made(),
                 listsMade = KeptObjects<FollowerList>::Made();
    // Room for the band and the event's generals besides the stage's thirty-two.
    EXPECT_GE(KeptObjects<Troop>::Waiting(), size_t(32 + 1 + kEscorts + kEventGenerals));
    EXPECT_GE(KeptObjects<FollowerList>::Waiting(), size_t(32 + 1 + kEscorts + kEventGenerals));
    const int atStart = TroopsThatExist();
    Troop* band = nullptr;
    int fromEvent = 0, madeInBattle = 0, framesThatMade = 0, allocating = 0;
    for (int i = 0; i < 6000 && CurrentStageSet() && (!band || fromEvent < kEventGenerals); ++i) {
        const int before = TroopsThatExist();
        const uint64_t made = Allocations.load(std::memory_order_relaxed);
        InMeasuredFrame = true; // a breakpoint on AllocationInFrame shows who asks
        Frame();
        InMeasuredFrame = false;
        const uint64_t allocations = Allocations.load(std::memory_order_relaxed) - made;
        if (!CurrentStageSet()) break;
        const int after = TroopsThatExist();
        if (after > before) {
            madeInBattle += after - before;
            ++framesThatMade;
            if (allocations != 0) {
                ++allocating;
                std::printf("frame %d making %d troops allocated %llu times\n", i, after - before,
                            static_cast<unsigned long long>(allocations));
            }
        }
        if (!band)
            for (Troop* t : ListValues<Troop>(KingdomNamed("Blue Banner")->fieldUnits))
                if (t->homeCity == mill->id && t->ledUnit == 1 && t->followers &&
                    t->followers->GetCount() == kEscorts)
                    band = t;
        fromEvent = 0;
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
            for (City* c : ListValues<City>(k->cities))
                for (Troop* t : ListValues<Troop>(c->units))
                    fromEvent += t->officer && t->officer->Get(OfficerLayout::kPersonNumber) == row &&
                                         t->garrison && t->followers
                                     ? 1
                                     : 0;
    }
    ASSERT_NE(CurrentStageSet(), nullptr) << "the stage ended";
    ASSERT_NE(band, nullptr) << "the camp sent out no band";
    EXPECT_EQ(fromEvent, kEventGenerals);
    std::printf("%d troops at the start, %d made in %d frames\n", atStart, madeInBattle, framesThatMade);
    EXPECT_GT(madeInBattle, 32);
    EXPECT_EQ(KeptObjects<Troop>::Made(), troopsMade);
    EXPECT_EQ(KeptObjects<OfficerRecord>::Made(), generalsMade);
    EXPECT_EQ(KeptObjects<FollowerList>::Made(), listsMade);
    EXPECT_EQ(allocating, 0);
}

} // namespace
