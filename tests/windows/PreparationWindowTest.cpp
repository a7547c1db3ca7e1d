// The campaign preparation as the player meets it: the demo's campaign walked by clicks from the
// main menu to the camp, then the keys and the camp's gold as its windows show them.
#include "DemoBattlePictures.h"
#include "DemoCampaign.h"
#include "DemoCityPanels.h"
#include "DemoUnitPanels.h"

#include "support/DemoGameStart.h"
#include "support/PreparationWalk.h"
#include "support/TempFolder.h"

#include "Program/FrontEndScreens.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "events/EventManager.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiPanel.h"
#include "net/CityValueCommand.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "records/City.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "windows/city/PlayerCamp.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win80Window.h"
#include "windows/unit/Win05Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kStock = 0x101, kItems = 0x102;
constexpr uint32_t kEscape = 27;

class PreparationWindow_ : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(
            testsupport::StartGameInDemoFolder(folder.path(), {WriteDemoBattlePictures, WriteDemoUnitPanels,
                                                               WriteDemoCampaign, WriteDemoCityPanels}),
            "");
        c = TheGameController;
        InstallFrontEndScreens();
        ASSERT_NO_FATAL_FAILURE(testsupport::WalkToTheCampaignPreparation(c));
        prep = PreparationWindow();
    }
    void TearDown() override { TearDownProgram(); }

    void Frames(int n) { testsupport::PlayFrames(c, n); }
    void Click(int x, int y) { testsupport::ClickAndWait(c, x, y); }
    // The key as the window procedure hands it to the game.
    static void Key(uint32_t key) {
        MainWndProc(AppWindow.window, platform::WM_KEYDOWN, key, 0);
        FlushDeferredDeletes();
    }
    void Press(int id) {
        Widget* button = prep->Control(id);
        ASSERT_NE(button, nullptr);
        prep->OnControlClick(button, nullptr);
        FlushDeferredDeletes();
    }

    testsupport::TempFolder folder;
    GameController* c = nullptr;
    Win80Window* prep = nullptr;
};

// STOCK opens the camp's stock and holds the preparation's own buttons until it goes; Esc closes
// it, and then ITEMS opens the camp's market, which Esc closes as well.
TEST_F(PreparationWindow_, EscapeClosesTheCampsStockAndMarket) {
    ASSERT_EQ(c->mode, 0) << "the preparation runs in the front end";
    Press(kStock);
    ASSERT_NE(prep->stockWindow, nullptr);
    Press(kItems);
    EXPECT_EQ(prep->itemWindow, nullptr) << "refused while the stock is open";
    Key(kEscape);
    EXPECT_EQ(prep->stockWindow, nullptr);
    Press(kItems);
    ASSERT_NE(prep->itemWindow, nullptr);
    Key(kEscape);
    EXPECT_EQ(prep->itemWindow, nullptr);
    EXPECT_EQ(PreparationWindow(), prep) << "Esc leaves the preparation itself open";
}

// Before the battle the panel keys are not the player's yet: F1-F8 and Tab leave the unit panel's
// pages shut and start no briefing over the preparation; only Esc acts.
TEST_F(PreparationWindow_, OnlyEscapeOfThePanelKeysActsBeforeTheBattle) {
    Win05Window* units = UnitPanel();
    ASSERT_NE(units, nullptr);
    ASSERT_NE(units->panel, nullptr);
    for (uint32_t key : {0x70u, 0x71u, 0x72u, 0x74u, 0x75u, 0x77u, 9u}) {
        Key(key);
        Frames(2);
        EXPECT_EQ(units->subPage, 0) << key;
        EXPECT_EQ(units->corpsOpen, 0) << key;
        EXPECT_EQ(c->speechBox, nullptr) << key;
        EXPECT_TRUE(!c->eventManager || c->eventManager->runnerActive == 0) << key;
        EXPECT_EQ(PreparationWindow(), prep) << key;
    }
}

// Gold and food the camp gains or spends reach the numbers its open stock window shows.
TEST_F(PreparationWindow_, TheCampsGoldAndFoodReachItsStockWindow) {
    Press(kStock);
    auto* stock = dynamic_cast<Win14Window*>(prep->stockWindow);
    ASSERT_NE(stock, nullptr);
    City* camp = prep->city;
    ASSERT_NE(camp, nullptr);
    const int32_t gold = camp->Int(CityLayout::kGold);
    ASSERT_EQ(stock->texts[0], std::to_string(gold));
    NetCmdAddCityValue(camp, 250, 1);
    EXPECT_EQ(stock->texts[0], std::to_string(gold + 250));
}

// A general pressed in the unit panel's list is marked for the battle, and the mark shows beside
// his row as the demo draws it (a red banner); pressing him again takes the mark away.
TEST_F(PreparationWindow_, AChosenGeneralShowsHisBattleMark) {
    Win05Window* units = UnitPanel();
    ASSERT_NE(units, nullptr);
    ASSERT_NE(units->panel, nullptr);
    int r = 0;
    while (r < 6 && (!units->rows[r] || units->rows[r]->OfficerValue(OfficerLayout::kMustAppear) != 0))
        ++r;
    ASSERT_LT(r, 6) << "a general not yet chosen";
    Troop* general = units->rows[r];
    // The mark's box in the demo's panel, beside row r.
    auto redInMark = [&] {
        int red = 0;
        for (int y = 40 + 32 * r; y < 66 + 32 * r; ++y)
            for (int x = 257; x < 279; ++x)
                red += units->panel->surface->PixelAt(x, y) == 0xD8E3; // (220, 30, 30)
        return red;
    };
    EXPECT_EQ(redInMark(), 0);
    const Rect& at = units->panel->rect;
    Click(at.left + 50, at.top + 52 + 32 * r); // the row's select button
    ASSERT_NE(general->OfficerValue(OfficerLayout::kMustAppear), 0);
    EXPECT_GT(redInMark(), 40);
    // The pointer passing over the mark and away leaves it shown.
    for (const int x : {at.left + 268, at.left + 150}) {
        c->mouseX = x;
        c->mouseY = at.top + 52 + 32 * r;
        c->OnMouse(platform::WM_MOUSEMOVE);
        Frames(2);
    }
    EXPECT_GT(redInMark(), 40) << "after the pointer passed over it";
    Click(at.left + 50, at.top + 52 + 32 * r);
    ASSERT_EQ(general->OfficerValue(OfficerLayout::kMustAppear), 0);
    EXPECT_EQ(redInMark(), 0);
}

} // namespace
