// The troop operations that nothing in the battle calls yet, each on a small field: the overlap
// box, the held object, the campaign strength and counts, the band fellow, the hot-key group, the
// friendly leader, the gate's picture, the random sub-castle and the stage economy.
#include "TroopFightFixture.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "platform/CRand.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "troops/CastleGate.h"
#include "troops/PersonPlacement.h"
#include "troops/StageEconomy.h"
#include "troops/TroopOrderCounts.h"
#include "troops/TroopSearch.h"
#include "world/BattleMap.h"
#include "world/MapObject.h"

#include <gtest/gtest.h>

using trooptest::Field;
using L = OfficerLayout;

namespace {

void Place(Troop* t, int x, int y) {
    t->worldX = (x * 40 + 20) * 1000;
    t->worldY = (y * 20 + 10) * 1000;
}

TEST(TroopFurtherOps, AnOverlappingBodyIsFoundOnTheNineCellsAndTheBandStandsAside) {
    Field f;
    Troop* me = f.Add(f.player, 10, 10);
    me->state = 10;
    Troop* foe = f.Add(f.foe, 11, 10);
    Place(foe, 11, 10);
    foe->worldX -= 5000; // its body's edge 5 pixels over the middle of the tile at (10, 10)
    EXPECT_EQ(me->FindOverlappingTroop(10, 10, nullptr), foe);
    EXPECT_EQ(me->FindOverlappingTroop(10, 10, foe), nullptr);
    // Standing (state 0) the box is half as wide: the body no longer meets it.
    me->state = 0;
    EXPECT_EQ(me->FindOverlappingTroop(10, 10, nullptr), nullptr);
    // A fellow of the band is passed over until one of them fights.
    me->state = 10;
    Troop* fellow = f.Add(f.player, 9, 10);
    Place(fellow, 10, 10);
    fellow->leader = me;
    foe->outOfPlay = 1;
    EXPECT_EQ(me->FindOverlappingTroop(10, 10, nullptr), nullptr);
    fellow->state = 11;
    EXPECT_EQ(me->FindOverlappingTroop(10, 10, nullptr), fellow);
}

TEST(TroopFurtherOps, ATroopGoesTwoThirdsOfTheWayTowardItsCitysHeldObject) {
    Field f;
    City* home = f.b.AddCity(f.player, 20, 40);
    Troop* t = f.Add(f.player, 5, 5);
    t->homeCity = int16_t(home->id);
    t->order->gatherX = 10;
    t->order->gatherY = 10;
    EXPECT_FALSE(t->SendTowardHeldObject()); // the city holds nothing
    MapObject object(1, 0, 0, 40, 40);
    object.cellX = 19;
    object.cellY = 22;
    home->heldMapObjects.Add(uintptr_t(&object));
    platform::srand(1);
    ASSERT_TRUE(t->SendTowardHeldObject());
    EXPECT_EQ(t->order->orderState, 17);
    EXPECT_EQ(t->goalX, 16); // 10 + 9 * 2 / 3
    EXPECT_EQ(t->goalY, 18); // 10 + 12 * 2 / 3
    home->heldMapObjects.RemoveAll();
}

TEST(TroopFurtherOps, CampaignCountsAndStrength) {
    Field f;
    City* target = f.b.AddCity(f.foe, 40, 40);
    Troop* t = f.Add(f.player, 5, 5);
    t->order->orderState = 1;
    t->order->targetCityId = target->id;
    const struct {
        int order, state, action, flags;
    } troops[] = {{2, 10, 0, 0}, {4, 0, 0, 0}, {17, 10, 0, 0}, {5, 10, 0, 0}, {3, 10, 0, 2}, {3, 10, 14, 0}};
    for (const auto& c : troops) {
        Troop* u = f.Add(f.player, 6, 6);
        u->order->orderState = int8_t(c.order);
        u->state = uint8_t(c.state);
        u->actionCode = uint8_t(c.action);
        u->flags = uint32_t(c.flags);
    }
    // Orders 1..4 and 17, flag 2 clear: the caller, 2, 4, 17 and the one with action 14.
    EXPECT_EQ(CountCampaignTroops(f.player->nationIndex), 5);
    // Standing in order 3 with action 0 (flag 2 never counts): none; in order 2: one.
    EXPECT_EQ(CountStandingInOrder(f.player->nationIndex, 0, 3, false), 0);
    EXPECT_EQ(CountStandingInOrder(f.player->nationIndex, 0, 2, false), 1);
    // 5 troops against 3 % of the comparison value.
    target->comparisonValue = 166; // 4
    EXPECT_TRUE(t->IsCampaignStrong());
    target->comparisonValue = 200; // 6
    EXPECT_FALSE(t->IsCampaignStrong());
    target->dead = 1;
    EXPECT_FALSE(t->IsCampaignStrong());
}

TEST(TroopFurtherOps, TheBandFellowIsTheNearestFreeGeneralOfTheSameHome) {
    Field f;
    Troop* me = f.Add(f.player, 10, 10, 1);
    me->homeCity = 3;
    Troop* far = f.Add(f.player, 30, 10, 1);
    far->homeCity = 3;
    Troop* near = f.Add(f.player, 12, 10, 1);
    near->homeCity = 3;
    near->order->orderState = 4; // patrolling: passed over
    Troop* other = f.Add(f.player, 11, 10, 1);
    other->homeCity = 4;
    Troop* busy = f.Add(f.player, 13, 10, 1);
    busy->homeCity = 3;
    busy->flags = 0x02;
    Troop* serving = f.Add(f.player, 14, 10, 1);
    serving->homeCity = 3;
    serving->flags = 0x100;
    EXPECT_EQ(me->FindBandFellow(), serving);
    serving->outOfPlay = 1;
    EXPECT_EQ(me->FindBandFellow(), far);
}

TEST(TroopFurtherOps, AHotKeyGroupTurnsOnTheEnemy) {
    Field f;
    Troop* me = f.Add(f.player, 10, 10, 1);
    Troop* enemy = f.Add(f.foe, 12, 10, 1);
    me->targetTroop = enemy;
    Troop* standing = f.Add(f.player, 9, 10, 1);
    standing->state = 10;
    Troop* moving = f.Add(f.player, 8, 10, 1);
    moving->state = 0;
    Troop* held = f.Add(f.player, 7, 10, 1);
    held->state = 10;
    held->flags = 0x08;
    GameController& c = *TheGameController;
    ASSERT_NE(c.groups[2], nullptr);
    for (Troop* t : {me, standing, moving, held})
        c.groups[2]->Add(uintptr_t(t));
    me->SendHotKeyGroup(2);
    EXPECT_EQ(standing->targetTroop, enemy);
    EXPECT_NE(moving->targetTroop, enemy);
    EXPECT_NE(held->targetTroop, enemy);
    c.groups[2]->RemoveAll();
}

TEST(TroopFurtherOps, TheFriendlyLeaderIsTheFirstGeneralOfTheKingdomInRingOrder) {
    Field f;
    Troop* me = f.Add(f.player, 10, 10, 1);
    Troop* soldier = f.Add(f.player, 9, 10, 2);
    Troop* stranger = f.Add(f.foe, 10, 11, 1);
    Troop* serving = f.Add(f.player, 11, 10, 1);
    serving->flags = 0x40;
    Troop* general = f.Add(f.player, 12, 10, 1);
    (void)soldier;
    (void)stranger;
    EXPECT_EQ(FindFriendlyLeaderAround(me, 10, 10, 1, f.player->nationIndex), nullptr);
    EXPECT_EQ(FindFriendlyLeaderAround(me, 10, 10, 2, f.player->nationIndex), general);
    EXPECT_EQ(FindFriendlyLeaderAround(me, 10, 10, 2, f.foe->nationIndex), stranger);
}

// The store's picture for the gate's picture index gives the pixel, at the picture's own size; the
// closed and the broken picture of one gate are different pictures.
TEST(TroopFurtherOps, AGatesPixelComesFromTheStoresPictureForItsIndex) {
    Field f;
    ResourceStore store;
    ResourceStore* outer = TheResourceStore;
    TheResourceStore = &store;
    CastleGate gate(20, 20, 0, f.player->nationIndex, 0, 0, 0);
    const int32_t left = gate.pictureRect[0], top = gate.pictureRect[1];
    EXPECT_EQ(gate.PixelAt(left + 1, top + 1), 0) << "no picture held";
    ResourceStore::GatePicture& closed = store.gatePictures[gate.pictureIndex];
    closed.width = 200; // wider than the gate's 160 x 120 box
    closed.height = 30;
    closed.pixels.assign(200 * 30, 0);
    closed.pixels[5 * 200 + 7] = 0xABCD;
    closed.pixels[29 * 200 + 180] = 0x1357;
    ResourceStore::GatePicture& broken = store.gatePictures[gate.pictureIndex + 4];
    broken.width = 10;
    broken.height = 10;
    broken.pixels.assign(100, 0x2468);
    struct Case {
        int32_t dx, dy;
        uint16_t pixel;
    };
    for (const Case k : {Case{7, 5, 0xABCD}, Case{180, 29, 0x1357}, Case{-1, 0, 0}, Case{200, 0, 0},
                         Case{0, 30, 0}, Case{7, 6, 0}})
        EXPECT_EQ(gate.PixelAt(left + k.dx, top + k.dy), k.pixel) << k.dx << ", " << k.dy;
    gate.pictureIndex += 4;
    EXPECT_EQ(gate.PixelAt(left + 9, top + 9), 0x2468);
    EXPECT_EQ(gate.PixelAt(left + 10, top), 0);
    // A picture that holds fewer pixels than its size reads as empty past them.
    broken.pixels.resize(50);
    EXPECT_EQ(gate.PixelAt(left + 9, top + 9), 0);
    gate.pictureIndex = -1;
    EXPECT_EQ(gate.PixelAt(left, top), 0);
    TheResourceStore = outer;
}

TEST(TroopFurtherOps, APersonGoesRestedIntoAFreeKeepOfARandomCity) {
    Field f;
    City* city = f.b.AddCity(f.player, 20, 40);
    auto* taken = new SubCastle(0);
    taken->SetInt(SubCastleLayout::kKind, 4);
    taken->workWords[1] = 1; // its second occupant is there
    city->subCastles.Add(uintptr_t(taken));
    auto* keep = new SubCastle(0);
    keep->SetInt(SubCastleLayout::kKind, 4);
    city->subCastles.Add(uintptr_t(keep));
    Troop* t = f.Add(f.player, 5, 5, 1, 100);
    t->officer->Set(L::kHp, 10);
    t->officer->Set(L::kMaxMp, 30);
    ASSERT_TRUE(PlaceInRandomSubCastle(t));
    EXPECT_TRUE(keep->secondUnits.Find(uintptr_t(t)));
    EXPECT_FALSE(taken->secondUnits.Find(uintptr_t(t)));
    EXPECT_EQ(t->officer->Get(L::kHp), 100);
    EXPECT_EQ(t->officer->Get(L::kMp), 30);
    EXPECT_EQ(t->garrison, 2);
    keep->secondUnits.RemoveAll();
    // A full keep takes nobody.
    for (int i = 0; i < 8; ++i)
        keep->units.Add(uintptr_t(i + 1));
    EXPECT_FALSE(PlaceInRandomSubCastle(t));
    keep->units.RemoveAll();
}

TEST(TroopFurtherOps, TheStageEconomyStartsEveryCityAtTheLevel) {
    Field f;
    City* own = f.b.AddCity(f.player, 20, 40);
    City* foes = f.b.AddCity(f.foe, 40, 40);
    f.foe->SetInt(KingdomLayout::kNationKind, 2);
    const int32_t alliances[3] = {7, 8, 9};
    ScreenSettings settings;
    ScreenSettings* outer = TheScreenSettings;
    TheScreenSettings = &settings;
    StageEconomyFlag = 1;
    SetUpStageEconomy(f.foe->nationIndex, 1, alliances);
    EXPECT_EQ(settings.fifthLevel, 5);
    EXPECT_EQ(StageEconomyFlag, 0);
    TheScreenSettings = outer;
    // Level 1: half of 1600 people, 3200 gold, 32000 grain and 400 soldiers; limits 120, 120, 100.
    EXPECT_EQ(own->Int(CityLayout::kPopulation), 800);
    EXPECT_EQ(own->Int(CityLayout::kGold), 1600);
    EXPECT_EQ(own->Int(CityLayout::kFood), 16000);
    EXPECT_EQ(own->Int(44), 200);
    EXPECT_EQ(foes->Int(44), 0); // a kingdom of kind 2 keeps no soldiers waiting
    EXPECT_EQ(own->Int(60), 120);
    EXPECT_EQ(own->Int(68), 100);
    EXPECT_EQ(f.player->AllianceGroup(), 7);
    EXPECT_EQ(f.foe->AllianceGroup(), 8);
    EXPECT_EQ(TheBattleMap->sideActive[f.player->nationIndex], 1);
    EXPECT_EQ(TheBattleMap->sideActive[f.foe->nationIndex], 0);
    EXPECT_EQ(CurrentStageSet()->playerSide, f.foe->nationIndex);
    EXPECT_TRUE(TheBattleMap->economyStages.Find(uintptr_t(CurrentStageSet())));
    TheBattleMap->economyStages.RemoveAll();
}

} // namespace
