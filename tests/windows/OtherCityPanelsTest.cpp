// The player's own cities that have no command panel, on the demo stages that make the mill a town
// (kind 1) or a camp (kind 6): selecting the city on the game screen opens its panel with its name,
// and the camp's panel its general, gold, food and special soldiers.
#include "DemoBattleFixture.h"
#include "DemoExtraStages.h"

#include "records/CityWorks.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win98Window.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class OtherCityPanels : public DemoBattleFixture {
protected:
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoExtraStages(where, error)) << error;
    }
    City* Mill() { return CityNamed(MillName()); }
    virtual const char* MillName() const { return "Blue Mill"; }
};

class TownStage : public OtherCityPanels {
protected:
    const char* StageFile() const override { return "stage00.stg"; }
};

class CampStage : public OtherCityPanels {
protected:
    const char* StageFile() const override { return "stage06.stg"; }
    const char* MillName() const override { return "Wolf Camp"; }
};

TEST_F(TownStage, SelectingTheTownOpensItsPanelInsteadOfTheCommandPanel) {
    City* town = Mill();
    ASSERT_NE(town, nullptr);
    ASSERT_EQ(town->Kind(), 1);
    TheGameController->gameScreen->SelectBuilding(town);
    ASSERT_NE(TheWin98->townPanel, nullptr);
    EXPECT_TRUE(TheWin98->townPanel->IsOpen());
    EXPECT_EQ(TheWin98->townPanel->name, "Blue Mill");
    EXPECT_FALSE(TheWin98->command && TheWin98->command->IsOpen());
    EXPECT_FALSE(TheWin98->campPanel && TheWin98->campPanel->IsOpen());
}

TEST_F(CampStage, SelectingTheCampShowsItsGeneralGoldFoodAndSpecialSoldiers) {
    City* camp = Mill();
    ASSERT_NE(camp, nullptr);
    ASSERT_EQ(camp->Kind(), 6);
    TheGameController->gameScreen->SelectBuilding(camp);
    Win15_1Window* panel = TheWin98->campPanel;
    ASSERT_TRUE(panel && panel->IsOpen());
    EXPECT_EQ(panel->name, "Wolf Camp");
    EXPECT_EQ(panel->texts[1], std::to_string(camp->Int(CityLayout::kGold)));
    EXPECT_EQ(panel->texts[2], std::to_string(camp->Int(CityLayout::kFood)));
    EXPECT_EQ(panel->texts[3], "\xa4\x73\xb8\xe9 3"); // "山賊 3"
    EXPECT_FALSE(TheWin98->command && TheWin98->command->IsOpen());
}

} // namespace
