// The main panel of the demo battle as the stage start builds it: what the battle itself writes on
// its status line, and its date line across a save and a load made with the game menu's clicks.
#include "DemoBattleFixture.h"

#include "Program/SaveLoadScreen.h"
#include "gui/GuiMessage.h"
#include "gui/TextButton.h"
#include "net/NetHooks.h"
#include "records/StatusTexts.h"
#include "troops/TroopWorld.h"
#include "windows/main/Win11Window.h"
#include "windows/main/Win26Window.h"
#include "windows/unit/Win05Window.h"
#include "world/MapView.h"

#include <string>

namespace {

class DemoMainPanel : public DemoBattleFixture {
protected:
    static Widget* StatusLine() { return Control(MainPanel()->controls[1], 0x600); }
    static std::string DateLine() { return LabelText(MainPanel()->controls[0], 0x200); }
    // The game menu's button, the menu opened with MENU first.
    static void GameMenuButton(int id) {
        if (!MainPanel()->gameMenu) ClickControl(MenuButton(0x100));
        ASSERT_NE(MainPanel()->gameMenu, nullptr);
        ClickControl(MainPanel()->gameMenu->Control(id));
    }
    // The first slot of the open save or load screen, then its OK.
    static void FirstSlotAndOk() {
        SaveLoadScreen* screen = TheGameController->saveLoadScreen;
        ASSERT_NE(screen, nullptr);
        TheGameController->clickCount = 0;
        ClickControl(screen->Control(0x100));
        ASSERT_NE(TheGameController->saveLoadScreen, nullptr);
        ClickControl(TheGameController->saveLoadScreen->Control(SaveLoadScreen::kConfirm));
        FlushDeferredDeletes();
    }
};

// An enemy blow at one of the player's cities puts the city's name and "遭受敵人攻擊" on the status
// line, drawn into its button; a blow at the enemy's own city writes nothing there.
TEST_F(DemoMainPanel, ABlowAtThePlayersCityIsReportedOnTheStatusLine) {
    City* keep = CityNamed("Blue Keep");
    City* enemyKeep = CityNamed("Red Fort");
    Troop* red = TroopNamed("Lu Min");
    Troop* blue = TroopNamed("Ma Tai");
    ASSERT_TRUE(keep && enemyKeep && red && blue);
    ASSERT_EQ(keep->ownerSide, PlayerKingdom());
    auto* line = dynamic_cast<TextButton*>(StatusLine());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(MainPanel()->lineText[0], 0);

    enemyKeep->OnAttacked(red);
    EXPECT_EQ(MainPanel()->lineText[0], 0);

    std::vector<uint16_t> before;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 16; ++y)
            before.push_back(line->surface->PixelAt(x, y));
    keep->OnAttacked(blue);
    EXPECT_EQ(std::string(MainPanel()->lineText), UnderAttackText(*keep).c_str());
    EXPECT_EQ(std::string(MainPanel()->lineText),
              "Blue Keep\xbe\x44\xa8\xfc\xbc\xc4\xa4\x48\xa7\xf0\xc0\xbb");
    int changed = 0, i = 0;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 16; ++y)
            changed += line->surface->PixelAt(x, y) != before[size_t(i++)];
    EXPECT_GT(changed, 40) << "the text is drawn on the line";
}

// A game saved on one day and loaded on a later one shows the saved day: the battle's main panel
// stays across the load, and its date line is redrawn from the loaded calendar.
TEST_F(DemoMainPanel, ALoadInTheBattleShowsTheLoadedDate) {
    const std::string saved = DateLine();
    ASSERT_FALSE(saved.empty());
    GameMenuButton(0x101);
    FirstSlotAndOk();
    ASSERT_EQ(MainPanel()->gameMenu, nullptr) << "the save closed the menu";

    NetCmdAdvanceDay();
    NetCmdAdvanceDay();
    ASSERT_NE(DateLine(), saved);

    GameMenuButton(0x102);
    FirstSlotAndOk();
    ASSERT_EQ(TheGameController->saveLoadScreen, nullptr);
    EXPECT_EQ(DateLine(), saved);
}

// The general picked when the game was saved is picked again after the load, and the unit panel
// shows him.
TEST_F(DemoMainPanel, ALoadedGameShowsItsPickInTheUnitPanel) {
    GameController* c = TheGameController;
    Troop* lu = TroopNamed("Lu Min");
    ASSERT_NE(lu, nullptr);
    c->selection->Add(uintptr_t(lu));
    lu->selected = 1;
    c->selectionActive = 1;
    GameMenuButton(0x101);
    FirstSlotAndOk();

    GameMenuButton(0x102);
    FirstSlotAndOk();
    ASSERT_EQ(c->saveLoadScreen, nullptr);
    ASSERT_EQ(c->selection->GetCount(), 1);
    Troop* picked = reinterpret_cast<Troop*>(c->selection->GetAt(0));
    ASSERT_TRUE(picked->officer);
    EXPECT_EQ(picked->officer->Name(), "Lu Min");
    Win05Window* units = UnitPanel();
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(units->Shown());
    EXPECT_EQ(units->RowTroop(0), picked);
}

} // namespace

namespace {

// A box drawn over empty ground leaves no group current: the group list draws the group's row
// white again at once, not only at the next key.
TEST_F(DemoMainPanel, ABoxOverEmptyGroundDrawsTheCurrentGroupsRowWhiteAgain) {
    GameController* c = TheGameController;
    Troop* lu = TroopNamed("Lu Min");
    ASSERT_NE(lu, nullptr);
    c->selection->Add(uintptr_t(lu));
    lu->selected = 1;
    c->selectionActive = 1;
    c->GroupKey(0, true);
    ASSERT_EQ(c->currentGroup, 0);
    const FontRecord& row = TheWin01Host->groupList->rows[0];
    EXPECT_EQ(std::string(TheWin01Host->groupList->rowText[0]), "1Lu Min");
    EXPECT_EQ(row.g, 0) << "the current group's row is red";

    // A box in the sky over the top left corner of the view, where nobody stands.
    TheGameController->gameScreen->SetViewOrigin(0, 0);
    c->mouseX = 30;
    c->mouseY = 20;
    c->OnMouse(platform::WM_MOUSEMOVE);
    c->OnMouse(platform::WM_LBUTTONDOWN);
    c->mouseX = 60;
    c->mouseY = 40;
    c->OnMouse(platform::WM_MOUSEMOVE);
    ASSERT_EQ(c->dragging, 1);
    c->OnMouse(platform::WM_LBUTTONUP);
    ASSERT_EQ(c->selection->GetCount(), 0) << "the box met nobody";
    EXPECT_EQ(c->currentGroup, -1);
    EXPECT_EQ(std::string(TheWin01Host->groupList->rowText[0]), "1Lu Min");
    EXPECT_EQ(row.g, 254) << "the row is white";
}

} // namespace

namespace {

// A minimap order given while the group command waits for its target ends that mode and shows the
// pick in the unit panel again.
TEST_F(DemoMainPanel, AMinimapOrderOutOfGroupCommandModeShowsThePick) {
    GameController* c = TheGameController;
    Troop* lu = TroopNamed("Lu Min");
    ASSERT_NE(lu, nullptr);
    c->selection->Add(uintptr_t(lu));
    lu->selected = 1;
    c->selectionActive = 1;
    Win05Window* units = UnitPanel();
    ASSERT_NE(units, nullptr);
    units->ClosePanel();
    ASSERT_FALSE(units->Shown());
    c->groupCommandMode = 1;
    c->selectionInCities = 1;
    const MapView& v = *c->gameScreen;
    GuiMessage point;
    point.point.Set(c->minimapAreaX + 25 + v.minimapLeft + v.minimapWidth / 2,
                    c->minimapAreaY + 27 + v.minimapTop + v.minimapHeight / 2);
    c->DragSelect(&point);
    EXPECT_EQ(c->groupCommandMode, 0);
    EXPECT_TRUE(units->Shown());
    EXPECT_EQ(units->RowTroop(0), lu);
}

} // namespace
