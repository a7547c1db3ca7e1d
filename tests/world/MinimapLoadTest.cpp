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

} // namespace
