// A general the player sends to his side's marked city walks into it and is taken off the map into it: the
// key goes to the main window, the world's frames walk him, and the city's entry garrisons him.
#include "DemoBattlePlay.h"

#include "records/City.h"
#include "world/BattleMap.h"

#include <vector>

namespace {

using namespace platform;

using DemoBattleWorldGarrisonTest = DemoBattlePlay;

bool OnItsCell(const Troop* t) {
    for (uintptr_t v = TheBattleMap->FirstObjectAt(t->cellX, t->cellY); v != 0;
         v = TheBattleMap->NextObjectAt())
        if (v == uintptr_t(t)) return true;
    return false;
}

TEST_F(DemoBattleWorldGarrisonTest, AGeneralSentToTheMarkedCityIsTakenOffTheMapIntoIt) {
    const int player = CurrentStageSet()->playerSide;
    const Kingdom* side = TheBattleMap->FindKingdom(player);
    ASSERT_TRUE(side && side->mainCity);
    City* home = side->mainCity;
    ASSERT_EQ(home->ownerSide, player);
    Troop* general = nullptr;
    for (Troop* g : Generals(player))
        if (g->garrison == 0 && !g->hidden && !general) general = g;
    ASSERT_NE(general, nullptr);
    // The stage placed him on the field; a unit the city counts as its own is what goes inside.
    general->ledUnit = 1;
    TheGameController->CentreViewOnTroop(general, false);
    Frames(2);
    BoxAround(general);
    ASSERT_EQ(Selected(), std::vector<Troop*>{general});
    ASSERT_TRUE(general->sightMark.marked);

    ActiveFlag = 1;
    if (!AppWindow.window) AppWindow.window = AllocateWindowHandle();
    MainWndProc(AppWindow.window, WM_CHAR, uint8_t('c'), 0);
    ASSERT_EQ(general->targetCity, home);
    for (int step = 0; step < 150 && !general->inCity; ++step)
        Frames(20);
    ASSERT_EQ(general->inCity, 1) << "he never reached his city";

    EXPECT_EQ(general->hidden, 1);
    EXPECT_EQ(general->garrison, 1);
    EXPECT_EQ(general->flags & 0x06, 0x06u); // not to be shot at inside
    EXPECT_EQ(general->state, 10);
    EXPECT_EQ(general->targetObject, nullptr);
    EXPECT_EQ(general->targetCity, nullptr);
    EXPECT_EQ(general->targetTroop, nullptr);
    EXPECT_FALSE(OnItsCell(general));
    EXPECT_TRUE(general->sightMark.marked); // inside, he still sees for the player
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(home->units.Contains(uintptr_t(general)));
    // Inside he stays put: the battle's frames go on without moving him back onto the map.
    const int x = general->cellX, y = general->cellY;
    Frames(200);
    EXPECT_EQ(general->garrison, 1);
    EXPECT_FALSE(OnItsCell(general));
    EXPECT_EQ(general->cellX, x);
    EXPECT_EQ(general->cellY, y);
}

} // namespace
