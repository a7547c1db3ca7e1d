// The town stage's battle as the autoplay plays it, the computer on every side but blue's, whose
// Zhao Feng is sent at Red Fort (the command a right click on the fort gives), where red keeps
// captains waiting. Red answers blows on its castles with
// a sally: half of the captains inside ride out of the gate, one a step, and go back in. A kingdom
// that keeps no such defence leaves its captains inside through the same blows.
#include "DemoAutoplayStage.h"

#include "Program/GameController.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "tools/make_demo/DemoExtraStages.h"
#include "tools/make_demo/DemoSally.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The seed whose battle lets Zhao Feng reach Red Fort's walls: red's archer captains keep to their
// keeps, and on most seeds the battle is decided, or his way barred, before he strikes.
constexpr uint32_t kSeed = 9;
constexpr int kRed = 2;
constexpr int kBlowWithin = 12000;
// A sally leaves within days of the blow and its captain is back inside within weeks.
constexpr int kOutWithin = 200, kBackWithin = 800;
// Frames in which a whole sally is out, before the next blow can send another.
constexpr int kSallyLeaves = 30;
constexpr int8_t kSallying = 17, kSallyEngaged = 18;

class DemoCitySally : public ::testing::Test, protected DemoAutoplayStage {
protected:
    void TearDown() override { EndStage(); }

    void Start(int32_t defenceMode) {
        std::string error;
        ASSERT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
        StartStage("stage00.stg", kSeed);
        if (::testing::Test::HasFatalFailure()) return;
        red = TheBattleMap->kingdomTable[kRed];
        fort = TheBattleMap->CityById(demosally::kFortId);
        ASSERT_NE(red, nullptr);
        ASSERT_NE(fort, nullptr);
        ASSERT_EQ(red->Int(KingdomLayout::kDefenceMode), 1) << "the demo's red keeps the sally defence";
        red->SetInt(KingdomLayout::kDefenceMode, defenceMode);
        Troop* general = nullptr;
        for (Kingdom* k : TheBattleMap->kingdomTable)
            if (k)
                for (Troop* t : ListValues<Troop>(k->fieldUnits))
                    if (t->officer && t->officer->Name() == "Zhao Feng") general = t;
        ASSERT_NE(general, nullptr);
        TheBattleMap->sideActive[general->owner] = 0;
        ASSERT_TRUE(NetCmd09(general, fort, 0));
    }

    bool Running() const { return TheGameController && TheGameController->mode == 1; }

    // The fort's captains out of its gate on a sally.
    std::vector<Troop*> Sallying() const {
        std::vector<Troop*> out;
        for (Troop* t : ListValues<Troop>(red->fieldUnits))
            if (t->homeCity == fort->id && !t->hidden && t->OfficerKind() == 1 && t->order &&
                (t->order->orderState == kSallying || t->order->orderState == kSallyEngaged))
                out.push_back(t);
        return out;
    }

    static bool Holds(LinkList& list, const Troop* t) {
        for (Troop* u : ListValues<Troop>(list))
            if (u == t) return true;
        return false;
    }

    // Plays on until an enemy strikes the fort; no captain sallies before it.
    void UntilTheFirstBlow() {
        int frame = 0;
        for (; frame < kBlowWithin && fort->underAttack == 0; ++frame) {
            Frame();
            ASSERT_TRUE(Running()) << "the battle ended at frame " << frame;
            ASSERT_TRUE(Sallying().empty()) << "a captain sallied before any blow, frame " << frame;
        }
        ASSERT_NE(fort->underAttack, 0) << "no enemy struck Red Fort in " << frame << " frames";
        ASSERT_EQ(fort->ownerSide, kRed);
    }

    Kingdom* red = nullptr;
    City* fort = nullptr;
};

TEST_F(DemoCitySally, HalfOfTheStruckFortsCaptainsSallyAndGoBackIn) {
    Start(1);
    if (HasFatalFailure()) return;
    UntilTheFirstBlow();
    if (HasFatalFailure()) return;
    // The captains waiting inside as the blow falls: the fort's stage-start captains and its own.
    std::vector<Troop*> inside;
    for (Troop* t : ListValues<Troop>(fort->units))
        if (t->OfficerKind() == 1 && !t->hidden) inside.push_back(t);
    ASSERT_GE(inside.size(), 2u) << "too few captains inside for half of them to be one";

    std::vector<Troop*> out;
    for (int frame = 0; frame < kOutWithin && out.empty(); ++frame) {
        Frame();
        ASSERT_TRUE(Running());
        out = Sallying();
    }
    ASSERT_FALSE(out.empty()) << "no captain sallied within " << kOutWithin << " frames of the blow";
    // The fort sends one captain a step until half of those inside are out: the rest stay.
    for (int frame = 0; frame < kSallyLeaves; ++frame) {
        Frame();
        ASSERT_TRUE(Running());
        for (Troop* t : Sallying())
            if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    ASSERT_EQ(out.size(), inside.size() / 2) << "half of " << inside.size() << " rounded down";
    Troop* rider = out.front();
    EXPECT_NE(std::find(inside.begin(), inside.end(), rider), inside.end()) << "a captain who waited inside";
    EXPECT_FALSE(Holds(fort->units, rider)) << "he left the fort's list";
    EXPECT_EQ(fort->units.GetCount(), int(inside.size()) - 1);
    EXPECT_GE(rider->cellX, 0);
    EXPECT_TRUE(TheBattleMap->CellAt(rider->cellX, 2 * rider->cellY)) << "he stands on the map";
    EXPECT_GT(rider->OfficerValue(OfficerLayout::kHp), 0);

    int frame = 0;
    for (; frame < kBackWithin && !Holds(fort->units, rider); ++frame) {
        Frame();
        ASSERT_TRUE(Running());
    }
    ASSERT_TRUE(Holds(fort->units, rider)) << "still out " << frame << " frames after he left";
    EXPECT_EQ(rider->hidden, 1) << "back inside the walls";
    EXPECT_EQ(fort->ownerSide, kRed);
}

// Defences 0 and 4 leave the captains inside; only 1 to 3 send them out.
class DemoCityNoSally : public DemoCitySally, public ::testing::WithParamInterface<int32_t> {};

TEST_P(DemoCityNoSally, AFortWithoutTheSallyDefenceKeepsItsCaptainsInside) {
    Start(GetParam());
    if (HasFatalFailure()) return;
    UntilTheFirstBlow();
    if (HasFatalFailure()) return;
    for (int frame = 0; frame < kBackWithin; ++frame) {
        Frame();
        ASSERT_TRUE(Running());
        ASSERT_TRUE(Sallying().empty()) << "a captain sallied " << frame << " frames after the blow";
    }
}

INSTANTIATE_TEST_SUITE_P(Defences, DemoCityNoSally, ::testing::Values(0, 4));

} // namespace
