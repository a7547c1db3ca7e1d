// A loaded game's minimap, through the game's own save and load of the demo battle: the sight the
// load gives back is plotted over every discovered city's ground, and each of their marks is then
// drawn again over it, in its owner's colour.
#include "windows/DemoBattleFixture.h"

#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/TemplateTables.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

namespace {

int CountColour(const uint8_t* image, uint16_t colour) {
    int n = 0;
    for (int p = 0; p < 160 * 120; ++p)
        n += uint16_t(image[2 * p] | (image[2 * p + 1] << 8)) == colour;
    return n;
}

class MinimapLoad : public DemoBattleFixture {};

TEST_F(MinimapLoad, EveryDiscoveredCitysMarkIsDrawnOverTheSightALoadGivesBack) {
    for (int i = 0; i < 40; ++i)
        Frame();
    ASSERT_EQ(TheGameController->templateTables->SaveGame(5), 1);
    ASSERT_EQ(TheGameController->templateTables->LoadGame(5), 1);
    Zu_StageSet* stage = CurrentStageSet();
    ASSERT_NE(stage, nullptr);
    const uint8_t* shown = TheGameController->minimapImages[2];
    ASSERT_NE(shown, nullptr);
    int marked = 0;
    for (uintptr_t kv = stage->kingdoms->First(); kv != 0; kv = stage->kingdoms->Next()) {
        Kingdom* k = reinterpret_cast<Kingdom*>(kv);
        int cities = 0;
        for (uintptr_t cv = k->cities.First(); cv != 0; cv = k->cities.Next())
            cities += reinterpret_cast<City*>(cv)->markedCity != 0 ? 1 : 0;
        if (cities == 0) continue;
        marked += cities;
        // The marks of one kingdom's discovered cities stand on the minimap shown, in its colour.
        EXPECT_GE(CountColour(shown, k->ownColour), 4 * cities) << "kingdom " << k->nationIndex;
    }
    EXPECT_GT(marked, 0) << "the player discovered no city";
}

Kingdom* SideKingdom(int side) {
    Zu_StageSet* stage = CurrentStageSet();
    for (uintptr_t kv = stage->kingdoms->First(); kv != 0; kv = stage->kingdoms->Next())
        if (reinterpret_cast<Kingdom*>(kv)->nationIndex == side) return reinterpret_cast<Kingdom*>(kv);
    return nullptr;
}

City* CityOf(Kingdom* k, int id) {
    for (uintptr_t cv = k->cities.First(); cv != 0; cv = k->cities.Next())
        if (reinterpret_cast<City*>(cv)->id == id) return reinterpret_cast<City*>(cv);
    return nullptr;
}

// Castles change hands before the save: blue takes red's mill; red takes blue's fort and blue takes
// it back; blue's ferry nobody of red's side has known. The marks picture after the load holds each
// side's marks as it did: the mill and the fort in blue, red's keep in red, and no mark of the ferry.
TEST_F(MinimapLoad, CastlesThatChangedHandsKeepTheirMarksThroughALoad) {
    constexpr int kRedKeep = 1, kRedMill = 2, kBlueFort = 3, kBlueFerry = 4;
    for (int i = 0; i < 40; ++i)
        Frame();
    Kingdom* red = SideKingdom(1);
    Kingdom* blue = SideKingdom(2);
    ASSERT_TRUE(red && blue);
    ASSERT_NE(red->ownColour, blue->ownColour);
    City* mill = CityOf(red, kRedMill);
    City* fort = CityOf(blue, kBlueFort);
    ASSERT_TRUE(mill && fort && CityOf(red, kRedKeep) && CityOf(blue, kBlueFerry));
    blue->TakeCity(nullptr, mill);
    red->TakeCity(nullptr, fort);
    blue->TakeCity(nullptr, fort);

    const uint8_t* marks = TheGameController->minimapImages[1];
    const int redMarks = CountColour(marks, red->ownColour), blueMarks = CountColour(marks, blue->ownColour);
    ASSERT_GT(redMarks, 0) << "red's keep is not marked";
    ASSERT_GT(blueMarks, 0) << "the castles blue took are not marked";
    ASSERT_EQ(TheGameController->templateTables->SaveGame(5), 1);
    ASSERT_EQ(TheGameController->templateTables->LoadGame(5), 1);

    marks = TheGameController->minimapImages[1];
    EXPECT_EQ(CountColour(marks, SideKingdom(1)->ownColour), redMarks);
    EXPECT_EQ(CountColour(marks, SideKingdom(2)->ownColour), blueMarks);
    // The picture shown holds them too, over the sight the load gives back.
    EXPECT_GE(CountColour(TheGameController->minimapImages[2], SideKingdom(2)->ownColour), blueMarks);
}

} // namespace
