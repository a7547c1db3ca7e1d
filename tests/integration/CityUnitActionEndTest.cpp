// A city's operations on a unit standing in one of its sub-castles move the unit from list to list;
// each list that frees its troops at the battle's end must hold it alone. The operations go through
// the city panel's own entry, then the battle ends as a played one does, under the sanitizers.
#include "DemoBattlePlay.h"

#include "Program/ScreenSettings.h"
#include "net/SubCommands.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "world/BattleMap.h"

namespace {

using CityUnitActionEndTest = DemoBattlePlay;

struct Holders {
    int field = 0, inside = 0, second = 0, leader = 0;
};

Holders HoldersOf(const Troop* t, const SubCastle* sc) {
    Holders h;
    for (int side = 1; side < BattleMap::kSides; ++side)
        if (Kingdom* k = TheBattleMap->FindKingdom(side))
            for (Troop* f : ListValues<Troop>(k->fieldUnits))
                h.field += f == t;
    auto* place = const_cast<SubCastle*>(sc);
    for (Troop* u : ListValues<Troop>(place->units))
        h.inside += u == t;
    for (Troop* u : ListValues<Troop>(place->secondUnits))
        h.second += u == t;
    h.leader = sc->leader == t;
    return h;
}

TEST_F(CityUnitActionEndTest, AUnitSentOutOfAKeepersPlaceIsHeldByItsKingdomAloneAndTheBattleEndsCleanly) {
    const int player = CurrentStageSet()->playerSide;
    Kingdom* side = TheBattleMap->FindKingdom(player);
    ASSERT_TRUE(side && side->mainCity);
    City* home = side->mainCity;

    // The keep's market is its keeper's place: a governor and a unit inside it, one standing by.
    SubCastle* place = home->FindSubCastleOfKind(4);
    ASSERT_NE(place, nullptr);
    // Two of the player's generals and one of another side's: a unit sent out joins the city's side.
    std::vector<Troop*> moved;
    for (int s = 1; s < BattleMap::kSides && moved.size() < 3; ++s)
        for (Troop* g : Generals(s))
            if (g->garrison == 0 && !g->hidden && moved.size() < (s == player ? 2u : 3u)) moved.push_back(g);
    ASSERT_EQ(moved.size(), 3u);
    for (Troop* t : moved) {
        TheBattleMap->FindKingdom(t->owner)->fieldUnits.RemoveValue(uintptr_t(t));
        TheBattleMap->RemoveObjectAt(t->cellX, t->cellY, uintptr_t(t));
        t->garrison = 2;
        t->homeCity = int16_t(home->id);
    }
    Troop* inside = moved[0];
    Troop* governor = moved[1];
    Troop* standingBy = moved[2];
    place->units.Add(uintptr_t(inside));
    place->units.Add(uintptr_t(governor));
    place->leader = governor;
    place->secondUnits.Add(uintptr_t(standingBy));

    // Sent out: each leaves every place of the keeper's place and stands in its kingdom's list once.
    for (Troop* t : {inside, governor, standingBy}) {
        NetCmdCheckAndSend(home, 2, t);
        Frames(2);
        const Holders h = HoldersOf(t, place);
        EXPECT_EQ(h.field, 1) << "troop " << t->UnitId();
        EXPECT_EQ(t->owner, player);
        EXPECT_EQ(h.inside + h.second + h.leader, 0) << "troop " << t->UnitId();
    }

    // The battle ends as a played one does: the world and every list in it are freed once.
    TheScreenSettings->battleEnded = 1;
    for (int i = 0; i < 600 && TheGameController->mode == 1; ++i)
        Frames(1);
    EXPECT_EQ(TheGameController->mode, 0);
    EXPECT_EQ(TheBattleMap->stageSet, nullptr);
}

} // namespace
