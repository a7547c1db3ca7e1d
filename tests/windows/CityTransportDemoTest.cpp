// A convoy on the demo stage: the player's keep packs its gold and food in the transport window,
// the convoy, led by its own person, stands on the map through the game's own frames and
// unloads when it enters the mill; the kingdom's gold and food do not change with the packing, the
// sending or the unloading. Ordered to the mill by the player's clicks, it sets off at once, walks
// there and is unloaded by the mill's own entry.
#include "DemoBattleFixture.h"

#include "windows/city/Win13Window.h"
#include "windows/city/Win23Window.h"
#include "windows/city/Win98Window.h"
#include "world/MapView.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

class CityTransportDemo : public DemoBattleFixture {
protected:
    static std::vector<Troop*> Convoys(Kingdom* k) {
        std::vector<Troop*> out;
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            if (t->OfficerValue(OfficerLayout::kPersonNumber) == 441) out.push_back(t);
        return out;
    }
    // Gold and food of the kingdom's cities, their packs and its convoys on the way.
    static std::pair<int64_t, int64_t> Holdings(Kingdom* k) {
        int64_t gold = 0, food = 0;
        for (City* c : ListValues<City>(k->cities)) {
            gold += c->Int(CityLayout::kGold) + c->packedGold;
            food += c->Int(CityLayout::kFood) + c->packedFood;
        }
        for (Troop* t : Convoys(k)) {
            gold += t->OfficerValue(OfficerLayout::kHp);
            food += t->OfficerValue(OfficerLayout::kMp);
        }
        return {gold, food};
    }

    // The keep's gold and food packed and sent as a convoy through the transport window.
    Troop* SendGoldAndFood(City* keep) {
        TheGameController->gameScreen->SelectBuilding(keep);
        Win13Window* command = TheWin98 ? TheWin98->command : nullptr;
        if (!command || !command->IsOpen()) return ADD_FAILURE() << "no command panel", nullptr;
        ClickControl(command->Find(0x105));
        Win23Window* transport = OpenTransportWindow();
        if (!transport) return ADD_FAILURE() << "no transport window", nullptr;
        ClickControl(transport->Find(0x102)); // all the gold
        ClickControl(transport->Find(0x103)); // all the food
        ClickControl(transport->Find(0x104));
        const std::vector<Troop*> convoys = Convoys(KingdomNamed("Blue Banner"));
        return convoys.size() == 1 ? convoys[0] : nullptr;
    }
};

TEST_F(CityTransportDemo, TheKeepsGoldAndFoodTravelToTheMillAndNothingIsMadeOrLost) {
    City* keep = CityNamed("Blue Keep");
    City* mill = CityNamed("Blue Mill");
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(mill, nullptr);
    Kingdom* red = KingdomNamed("Blue Banner");
    ASSERT_NE(red, nullptr);
    TheGameController->gameScreen->SelectBuilding(keep);
    Win13Window* command = TheWin98 ? TheWin98->command : nullptr;
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->IsOpen());
    const auto before = Holdings(red);
    const int32_t keepGold = keep->Int(CityLayout::kGold), keepFood = keep->Int(CityLayout::kFood);
    ASSERT_GT(keepGold, 0);

    ClickControl(command->Find(0x105));
    Win23Window* transport = OpenTransportWindow();
    ASSERT_NE(transport, nullptr);
    ClickControl(transport->Find(0x102)); // all the gold
    ClickControl(transport->Find(0x103)); // all the food
    EXPECT_EQ(LabelText(transport->controls, 0x201), std::to_string(keepGold));
    EXPECT_EQ(keep->Int(CityLayout::kGold), 0);
    EXPECT_EQ(Holdings(red), before);
    ClickControl(transport->Find(0x104));
    EXPECT_EQ(OpenTransportWindow(), nullptr);
    const std::vector<Troop*> convoys = Convoys(red);
    ASSERT_EQ(convoys.size(), 1u);
    Troop* convoy = convoys[0];
    EXPECT_EQ(convoy->OfficerValue(OfficerLayout::kPersonNumber), 441);
    EXPECT_EQ(convoy->OfficerKind(), 5) << "the convoy takes no part in the fighting";
    EXPECT_EQ(convoy->OfficerValue(OfficerLayout::kHp), keepGold);
    EXPECT_EQ(Holdings(red), before);

    // A few frames on the map; then the convoy comes in at the mill by the city's own entry.
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_EQ(Convoys(red).size(), 1u);
    EXPECT_EQ(convoy->hidden, 0);
    const int32_t gold = mill->Int(CityLayout::kGold), food = mill->Int(CityLayout::kFood);
    const auto onTheWay = Holdings(red);
    mill->RequestTroopEntry(convoy);
    EXPECT_EQ(convoy->hidden, 1);
    EXPECT_EQ(convoy->OfficerValue(OfficerLayout::kHp), 0);
    EXPECT_EQ(mill->Int(CityLayout::kGold), gold + keepGold);
    EXPECT_EQ(mill->Int(CityLayout::kFood), food + keepFood);
    EXPECT_EQ(Holdings(red), onTheWay);
}

// The player sends the keep's gold and food, picks the convoy on the map and right-clicks the mill:
// the convoy sets off within a few frames, walks to the mill's gate and goes in, and the mill
// receives the gold and food while the convoy leaves the map and, a few frames on, the field list.
TEST_F(CityTransportDemo, AConvoyOrderedToTheMillWalksThereAndIsUnloaded) {
    City* keep = CityNamed("Blue Keep");
    City* mill = CityNamed("Blue Mill");
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(mill, nullptr);
    Kingdom* red = KingdomNamed("Blue Banner");
    ReadTheOpening();
    Troop* convoy = SendGoldAndFood(keep);
    ASSERT_NE(convoy, nullptr);
    EXPECT_EQ(convoy->OfficerValue(OfficerLayout::kPersonNumber), 441);
    const int32_t gold = convoy->OfficerValue(OfficerLayout::kHp),
                  food = convoy->OfficerValue(OfficerLayout::kMp);
    EXPECT_GT(gold, 0);
    EXPECT_GT(food, 0);
    const int32_t millGold = mill->Int(CityLayout::kGold), millFood = mill->Int(CityLayout::kFood);
    // The keep let go, the field's troops are the ones a click picks.
    TheGameController->gameScreen->DeselectBuilding(keep);
    Frame();
    FlushDeferredDeletes();

    TheGameController->CentreViewOnTroop(convoy, false);
    Frame();
    MapClick(PointWhere([convoy](MapView& v, int32_t k) { return k == 1 && v.hoveredObject == convoy; }),
             false);
    ASSERT_TRUE(convoy->selected) << "the convoy was not picked";
    const auto onMill = PointWhere([mill](MapView& v, int32_t k) {
        return (k == 100 || k == 101 || k == 106 || k == 108) && v.currentCity == mill;
    });
    MapClick(onMill, true);
    ASSERT_EQ(convoy->targetObject, mill) << "the order does not lead to the mill";

    const int16_t startX = convoy->cellX, startY = convoy->cellY;
    int setOff = -1, frame = 0;
    constexpr int kBudget = 3000;
    for (; frame < kBudget && !convoy->hidden; ++frame) {
        Frame();
        ASSERT_NE(CurrentStageSet(), nullptr)
            << "the stage ended after " << frame << " frames, set off at " << setOff;
        if (setOff < 0 && (convoy->cellX != startX || convoy->cellY != startY)) setOff = frame;
    }
    ASSERT_EQ(convoy->hidden, 1) << "the convoy never came into the mill in " << kBudget << " frames";
    EXPECT_GE(setOff, 0);
    EXPECT_LT(setOff, 60) << "the convoy stood " << setOff << " frames before it set off";
    EXPECT_EQ(convoy->OfficerValue(OfficerLayout::kHp), 0) << "the convoy still carries gold";
    // The days on the way may bring the mill its own income besides.
    EXPECT_GE(mill->Int(CityLayout::kGold), millGold + gold) << "gold";
    EXPECT_GE(mill->Int(CityLayout::kFood), millFood + food) << "food";

    // Unloaded, it is gone: no longer a troop of the kingdom that could walk into the mill again.
    convoy = nullptr;
    // The map lets it go over its next few updates.
    for (int i = 0; i < 200 && !Convoys(red).empty(); ++i)
        Frame();
    FlushDeferredDeletes();
    EXPECT_TRUE(Convoys(red).empty()) << "the unloaded convoy lives on";
}

} // namespace
