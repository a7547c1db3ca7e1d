// The battle screen's keys on the demo stage: every key goes to the main window as the window
// layer sends it (WM_KEYDOWN, WM_CHAR), and the tests look at the windows it opens or closes and at
// the troops it orders.
#include "DemoBattleFixture.h"
#include "DemoUnitPanels.h"

#include "Program/ScreenControls.h"
#include "Program/ScreenSettings.h"
#include "engine/ResourceStore.h"
#include "events/EventManager.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "net/TroopCommands.h"
#include "platform/Messages.h"
#include "records/SubCastle.h"
#include "troops/TroopWorld.h"
#include "windows/SidePanels.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win16Window.h"
#include "windows/city/Win18Window.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win98Window.h"
#include "windows/main/Win26Window.h"
#include "windows/main/Win37Window.h"
#include "windows/main/Win41Window.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win29Window.h"
#include "windows/unit/Win32Window.h"
#include "windows/unit/Win34Window.h"
#include "windows/unit/Win99Window.h"
#include "world/MapView.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t kTab = 9, kEscape = 27, kF1 = 112, kF5 = 116, kF7 = 118, kF8 = 119;
constexpr int kStock = 0x107, kBuild = 0x10A, kRowSelect = 0x104;

class PanelKeys : public DemoBattleFixture {
protected:
    void SetUp() override {
        DemoBattleFixture::SetUp();
        if (HasFatalFailure()) return;
        ActiveFlag = 1;
        if (!AppWindow.window) AppWindow.window = platform::AllocateWindowHandle();
    }
    // The unit panel and its pages, as the game folder has them.
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
    }

    static void Key(uint32_t key) {
        MainWndProc(AppWindow.window, platform::WM_KEYDOWN, key, 0);
        FlushDeferredDeletes();
    }
    static void Char(char ch) {
        MainWndProc(AppWindow.window, platform::WM_CHAR, uint8_t(ch), 0);
        FlushDeferredDeletes();
    }

    static MapView* View() { return TheGameController->gameScreen; }
    static bool MapAreaEnabled() { return View()->panel && View()->panel->enabled == 1; }
    static Win13Window* Command() { return TheWin98 ? TheWin98->command : nullptr; }
    static bool CommandOpen() { return Command() && Command()->IsOpen(); }

    // The keep chosen on the map, as a click on it does.
    static void OpenKeep() {
        City* keep = CityNamed("Blue Keep");
        ASSERT_NE(keep, nullptr);
        // Wen Li governs the keep: the command panel's buttons are open to him.
        keep->currentUnit = TroopNamed("Wen Li");
        ASSERT_NE(keep->currentUnit, nullptr);
        View()->SelectBuilding(keep);
        ASSERT_TRUE(CommandOpen());
    }
    // The command panel's building window, opened by its button.
    static Win18Window* OpenBuildingWindow() {
        ClickControl(Command()->Find(kBuild));
        return Command() ? Command()->building : nullptr;
    }
    // Blue's field band, chosen on the map.
    static Troop* SelectBand(const char* name) {
        Troop* t = TroopNamed(name);
        if (t) View()->SelectUnit(t);
        return t;
    }
    static std::vector<GuiPanel*> DrawnPanels() {
        std::vector<GuiPanel*> out;
        if (TheResourceStore && TheResourceStore->drawList)
            for (uintptr_t v = TheResourceStore->drawList->First(); v; v = TheResourceStore->drawList->Next())
                out.push_back(reinterpret_cast<GuiPanel*>(v));
        return out;
    }
};

// F5, F7 and F8 each open their window on the first press and close it on the second; the map
// area is locked while the window is up and free again after.
TEST_F(PanelKeys, FunctionKeysOpenAndCloseTheMainPanelsWindows) {
    struct Case {
        uint32_t key;
        const char* window;
    };
    const Case cases[] = {{kF5, "game menu"}, {kF7, "overview"}, {kF8, "list window"}};
    auto open = [](const Case& c) -> bool {
        Win01Window* main = MainPanel();
        if (c.key == kF5) return main->gameMenu != nullptr;
        if (c.key == kF7) return main->overview != nullptr;
        return main->listWindow != nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ASSERT_TRUE(MapAreaEnabled());
        Key(c.key);
        EXPECT_TRUE(open(c));
        EXPECT_FALSE(MapAreaEnabled());
        Key(c.key);
        EXPECT_FALSE(open(c));
        EXPECT_TRUE(MapAreaEnabled());
    }
}

// While a modal window holds the side panels, F8 opens no list window; Esc closes the building
// window, and F8 then opens the list.
TEST_F(PanelKeys, AMenuKeyOpensNothingWhileTheSidePanelsAreLocked) {
    OpenKeep();
    ASSERT_NE(OpenBuildingWindow(), nullptr);
    ASSERT_FALSE(MapAreaEnabled());
    Key(kF8);
    EXPECT_EQ(MainPanel()->listWindow, nullptr);
    Key(kEscape);
    EXPECT_EQ(Command()->building, nullptr);
    EXPECT_TRUE(MapAreaEnabled());
    Key(kF8);
    EXPECT_NE(MainPanel()->listWindow, nullptr);
}

// Esc closes only the topmost window of the chain: the building window before the game menu under
// it, the menu on the next press; the command panel itself stays.
TEST_F(PanelKeys, EscapeClosesTheTopmostWindowOfTheChainAndOnlyIt) {
    Key(kF5);
    Win26Window* menu = MainPanel()->gameMenu;
    ASSERT_NE(menu, nullptr);
    // The menu's lock is lifted for a moment so that the city can be opened beside it.
    View()->panel->enabled = 1;
    OpenKeep();
    Command()->OnControlClick(Command()->Find(kBuild), nullptr);
    ASSERT_NE(Command()->building, nullptr);

    Key(kEscape);
    EXPECT_EQ(Command()->building, nullptr);
    EXPECT_EQ(MainPanel()->gameMenu, menu);
    EXPECT_TRUE(CommandOpen());

    Key(kEscape);
    EXPECT_EQ(MainPanel()->gameMenu, nullptr);
    EXPECT_TRUE(CommandOpen());
}

// One Esc closes every open page outside the chain at once: the city's stock window and the
// unit panel's equipment page, with the overview on top of the chain.
TEST_F(PanelKeys, EscapeClosesEveryOpenPageBesideTheChain) {
    OpenKeep();
    ClickControl(Command()->Find(kStock));
    ASSERT_NE(Command()->stock, nullptr);
    ASSERT_TRUE(Command()->stock->IsOpen());
    Win05Window* unit = UnitPanel();
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->Shown());
    // A right click on the first row's button shows that troop on the equipment page.
    ASSERT_NE(unit->RowTroop(0), nullptr);
    unit->OnControlRightClick(FindScreenControl(unit->controls, kRowSelect), nullptr);
    ASSERT_TRUE(unit->equipmentPage && unit->equipmentPage->panel);

    Key(kEscape);
    EXPECT_EQ(Command()->stock, nullptr);
    EXPECT_TRUE(MapAreaEnabled());
    EXPECT_EQ(unit->equipmentPage->panel, nullptr);
    EXPECT_TRUE(CommandOpen());
}

// F1 opens the corps page of the listed troops and closes it again.
TEST_F(PanelKeys, F1TogglesTheCorpsPage) {
    OpenKeep();
    Win05Window* unit = UnitPanel();
    ASSERT_TRUE(unit && unit->Shown() && unit->corpsPage);
    ASSERT_EQ(unit->corpsPage->panel, nullptr);
    ASSERT_TRUE(MapAreaEnabled());
    Widget* corps = FindScreenControl(unit->controls, 0x100);
    ASSERT_NE(corps, nullptr);
    ASSERT_TRUE(corps->enabled);
    Key(kF1);
    EXPECT_NE(unit->corpsPage->panel, nullptr);
    Key(kF1);
    EXPECT_EQ(unit->corpsPage->panel, nullptr);
}

// Tab steps through the player's cities from the selected one and wraps; the command panel
// follows the selection.
TEST_F(PanelKeys, TabWalksThePlayersCities) {
    City* keep = CityNamed("Blue Keep");
    City* mill = CityNamed("Blue Mill");
    ASSERT_TRUE(keep && mill);
    OpenKeep();
    Key(kTab);
    EXPECT_EQ(SelectedCity(), mill);
    EXPECT_EQ(View()->currentCity, mill);
    EXPECT_EQ(keep->unitsShown, 0);
    EXPECT_TRUE(CommandOpen());
    Key(kTab);
    EXPECT_EQ(SelectedCity(), keep);
    EXPECT_TRUE(CommandOpen());
}

// The selection steps alone: a kingdom with one city of the kind has nowhere to step, and the
// view stays where it is.
TEST_F(PanelKeys, SelectingTheNextCityOfAKindWithNoOtherReturnsNothing) {
    City* keep = CityNamed("Blue Keep");
    City* mill = CityNamed("Blue Mill");
    ASSERT_TRUE(keep && mill);
    OpenKeep();
    // The mill becomes a town: the keep is the only city of its kind.
    mill->SetInt(CityLayout::kKind, 1);
    for (int direction : {1, 2}) {
        EXPECT_EQ(SelectPlayerObject(direction, 0, 0), 0) << direction;
        EXPECT_EQ(SelectedCity(), keep);
    }
    EXPECT_EQ(SelectPlayerObject(0, 0, 1), 1);
    // A sub-castle the keep does not have is not there to select.
    EXPECT_EQ(SelectPlayerObject(0, 5, 0), 0);
}

// The view-centring puts the city 10 columns in and 21 rows down, on an even row, never past the
// scroll bounds.
TEST_F(PanelKeys, CentringTheViewKeepsItInsideTheBounds) {
    City* keep = CityNamed("Blue Keep");
    City* mill = CityNamed("Blue Mill");
    ASSERT_TRUE(keep && mill);
    MapView* view = View();
    struct Case {
        City* city;
        int32_t x, y;
    };
    const Case cases[] = {{mill, 24 - 10, (44 - 21) & ~1}, {keep, 0, 30 - 21 - 1}};
    for (const Case& c : cases) {
        CenterViewOnObject(c.city);
        EXPECT_EQ(view->viewX, std::max(c.x, view->scrollMinX)) << c.city->CellX();
        EXPECT_EQ(view->viewY, c.y) << c.city->CellY();
    }
}

// Q with nothing selected opens the player's marked city.
TEST_F(PanelKeys, QOpensTheMarkedCityWhenNothingIsSelected) {
    Kingdom* red = KingdomNamed("Blue Banner");
    ASSERT_TRUE(red && red->mainCity);
    ASSERT_FALSE(CommandOpen());
    ASSERT_EQ(View()->buildingSelected, 0);
    Char('q');
    EXPECT_EQ(SelectedCity(), red->mainCity);
    EXPECT_TRUE(CommandOpen());
}

// A (either case) presses the command panel's stock button; S its building button.
TEST_F(PanelKeys, LetterKeysPressTheCommandPanelsButtons) {
    OpenKeep();
    for (char ch : {'a', 'A'}) {
        Char(ch);
        ASSERT_NE(Command()->stock, nullptr) << ch;
        Key(kEscape);
        ASSERT_EQ(Command()->stock, nullptr) << ch;
    }
    Char('s');
    EXPECT_NE(Command()->building, nullptr);
    // The building window holds the side panels: the letters are not taken.
    Char('a');
    EXPECT_EQ(Command()->stock, nullptr);
}

// H halts every selected band where it stands.
TEST_F(PanelKeys, HHaltsTheSelectedTroops) {
    Troop* zhao = SelectBand("Zhao Feng");
    ASSERT_NE(zhao, nullptr);
    NetCmdMoveTo(zhao, zhao->cellX + 6, zhao->cellY + 12, zhao->cellX + 6, zhao->cellY + 12);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_NE(zhao->goalX == zhao->cellX && zhao->goalY == zhao->cellY, true);
    Char('H');
    EXPECT_EQ(zhao->state, 10);
    EXPECT_EQ(zhao->goalX, zhao->cellX);
    EXPECT_EQ(zhao->goalY, zhao->cellY);
    EXPECT_EQ(zhao->moving, 0);
}

// C sends every selected band toward its side's marked city; B toward its home city.
TEST_F(PanelKeys, CAndBSendTheSelectionToTheMarkedAndTheHomeCity) {
    Kingdom* red = KingdomNamed("Blue Banner");
    City* mill = CityNamed("Blue Mill");
    ASSERT_TRUE(red && red->mainCity && mill);
    Troop* zhao = SelectBand("Zhao Feng");
    ASSERT_NE(zhao, nullptr);
    Char('c');
    EXPECT_EQ(zhao->targetCity, red->mainCity);
    zhao->homeCity = int16_t(mill->id);
    Char('b');
    EXPECT_EQ(zhao->targetCity, mill);
}

// P pauses a single-player battle: the pause screen comes up and the world's clock stops until P
// again.
TEST_F(PanelKeys, PPausesTheSinglePlayerBattle) {
    Char('p');
    EXPECT_NE(TheGameController->pauseScreen.load(), 0);
    EXPECT_EQ(TheGameController->running, 0);
    // Paused, Tab selects nothing; it only clears the map view's Tab flag.
    OpenKeep();
    TheGameController->gameScreen->tabFlag = 1;
    Key(kTab);
    EXPECT_EQ(SelectedCity(), CityNamed("Blue Keep"));
    EXPECT_EQ(TheGameController->gameScreen->tabFlag, 0);
    Char('p');
    EXPECT_EQ(TheGameController->pauseScreen.load(), 0);
    EXPECT_EQ(TheGameController->running, 1);
}

// The battle's end closes every side window: none of their panels is drawn any more.
TEST_F(PanelKeys, TheBattlesEndClosesEverySideWindow) {
    OpenKeep();
    ClickControl(Command()->Find(kStock));
    ASSERT_NE(Command()->stock, nullptr);
    Key(kEscape);
    ASSERT_NE(OpenBuildingWindow(), nullptr);
    const std::vector<GuiPanel*> side = {Command()->view, Command()->building->view, UnitPanel()->panel};
    for (GuiPanel* p : side)
        ASSERT_NE(p, nullptr);

    CurrentStageSet()->result = 3;
    TheScreenSettings->battleEnded = 1;
    Frame();
    FlushDeferredDeletes();
    EXPECT_EQ(TheGameController->mode, 0);
    const std::vector<GuiPanel*> drawn = DrawnPanels();
    for (GuiPanel* p : side)
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), p), 0);
}

// Closing every side window while the building window holds the side panels frees them again.
TEST_F(PanelKeys, ClosingTheSidePanelsLiftsTheBuildingWindowsLock) {
    OpenKeep();
    ASSERT_NE(OpenBuildingWindow(), nullptr);
    Key(kF8); // nothing opens behind the lock
    ASSERT_FALSE(MapAreaEnabled());
    CloseSidePanels();
    FlushDeferredDeletes();
    EXPECT_TRUE(MapAreaEnabled());
    EXPECT_FALSE(CommandOpen());
    EXPECT_EQ(TheMouseCursor ? TheMouseCursor->inputLocked : 0, 0);
}

// The market's goods window shows the market's sub-castle: it closes with the market's panel when
// every side window closes (a load, the battle's end), and the lock it holds goes with it.
TEST_F(PanelKeys, ClosingTheSidePanelsClosesTheMarketsGoodsWindow) {
    constexpr int kGoods = 0x107;
    OpenKeep();
    Char('w');
    Win21Window* panel = TheWin98->marketPanel;
    SubCastle* market = TheGameController->selectedSubCastle;
    ASSERT_TRUE(panel && panel->IsOpen() && market && market->Kind() == 4);
    // A captain the keep sends out, as its spawn clock does, takes the market.
    Kingdom* red = KingdomNamed("Blue Banner");
    ASSERT_NE(red, nullptr);
    CityNamed("Blue Keep")->RequestSpawnTroop();
    auto* captain = reinterpret_cast<Troop*>(red->fieldUnits.Last());
    ASSERT_TRUE(captain && captain->ledUnit == 1);
    ASSERT_TRUE(market->RequestTroopEntry(captain));
    ClickControl(panel->Find(kGoods));
    ASSERT_NE(panel->market, nullptr);
    ASSERT_FALSE(MapAreaEnabled());

    CloseSidePanels();
    FlushDeferredDeletes();
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(panel->market, nullptr) << "the goods window outlives its market's panel";
    EXPECT_TRUE(MapAreaEnabled());
    EXPECT_EQ(TheMouseCursor ? TheMouseCursor->inputLocked : 0, 0);
    const std::vector<GuiPanel*> drawn = DrawnPanels();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), panel->view), 0);
}

// The keys of the table the other tests leave out, each pressed with the keep open (or, for the
// unit pages, Zhao Feng's band listed): what each opens or selects, and F4 and E that find nothing
// to do.
TEST_F(PanelKeys, TheRestOfTheKeyTableOpensWhatEachKeyNames) {
    constexpr uint32_t kF2 = 113, kF3 = 114, kF4 = 115, kF6 = 117;
    struct Case {
        const char* what;
        bool band; // the band listed rather than the keep open
        bool character;
        uint32_t key;
        std::function<bool()> done;
        std::function<void()> before = {}; // what the row needs beyond the keep or the band
    };
    auto skills = [] { return UnitPanel()->skillsPage && UnitPanel()->skillsPage->Shown(); };
    auto belt = [] { return UnitPanel()->beltPage && UnitPanel()->beltPage->Shown(); };
    const Case cases[] = {
        {"F2: the skills page", true, false, kF2, skills},
        {"F3: the belt page", true, false, kF3, belt},
        {"`: the skills page from none", true, true, '`', skills},
        {"D: the recruiting window", false, true, 'd', [] { return Command()->recruiting != nullptr; }},
        {"W: the keep's market", false, true, 'w',
         [] {
             SubCastle* s = TheGameController->selectedSubCastle;
             return s && s->Kind() == 4 && TheWin98->marketPanel && TheWin98->marketPanel->IsOpen();
         }},
        {"E: no garrison post, the keep stays", false, true, 'e',
         [] { return TheGameController->selectedSubCastle == nullptr && CommandOpen(); }},
        {"F4: nothing", false, false, kF4,
         [] { return CommandOpen() && !Command()->recruiting && !Command()->stock && !Command()->building; }},
        // A captain holds the mill's post, and E at the mill opens the post's panel: F gives its
        // last order, which waits for a click on the map.
        {"F: the post's sixth order", false, true, 'f',
         [] {
             Win20Window* post = TheWin98->postPanel;
             return View()->commandMode == 6 && post && post->IsOpen() && post->view->enabled == 0;
         },
         [] {
             City* mill = CityNamed("Blue Mill");
             ASSERT_NE(mill, nullptr);
             SubCastle* post = mill->FindSubCastleOfKind(5);
             ASSERT_NE(post, nullptr);
             // A captain the keep sends out, as its spawn clock does, takes the post.
             Kingdom* red = KingdomNamed("Blue Banner");
             ASSERT_NE(red, nullptr);
             CityNamed("Blue Keep")->RequestSpawnTroop();
             auto* captain = reinterpret_cast<Troop*>(red->fieldUnits.Last());
             ASSERT_TRUE(captain && captain->ledUnit == 1);
             ASSERT_TRUE(post->RequestTroopEntry(captain));
             ASSERT_EQ(post->leader, captain);
             // Tab steps from the keep to the mill.
             Key(kTab);
             ASSERT_EQ(SelectedCity(), mill);
             Char('e');
             ASSERT_EQ(TheGameController->selectedSubCastle, post);
             ASSERT_TRUE(TheWin98->postPanel && TheWin98->postPanel->IsOpen());
             ASSERT_EQ(View()->commandMode, 0);
         }},
        // F6 runs the stage's briefing once the opening has finished; a second F6 while it runs
        // starts no other.
        {"F6: the briefing", false, false, kF6,
         [] {
             EventManager* events = TheGameController->eventManager;
             auto* first = events->runner;
             if (events->runnerActive != 1 || !first) return false;
             Key(kF6);
             return events->runnerActive == 1 && events->runner == first;
         },
         [] {
             EventManager* events = TheGameController->eventManager;
             ASSERT_NE(events, nullptr);
             if (events->runnerActive) events->EndRunner();
             ASSERT_EQ(events->runnerActive, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.band) {
            ASSERT_NE(SelectBand("Zhao Feng"), nullptr);
            // The selection's rows, as a click on the band lists them.
            ASSERT_NE(TheGameController->selection, nullptr);
            UnitPanel()->ShowUnits(TheGameController->selection, 0, 0, 0, 0);
        } else {
            ASSERT_NO_FATAL_FAILURE(OpenKeep());
        }
        ASSERT_TRUE(UnitPanel() && UnitPanel()->Shown());
        if (c.before) ASSERT_NO_FATAL_FAILURE(c.before());
        if (c.character)
            Char(char(c.key));
        else
            Key(c.key);
        EXPECT_TRUE(c.done());
        CloseSidePanels();
        View()->DeselectAll();
        View()->DeselectBuilding(CityNamed("Blue Keep"));
        if (SubCastle* s = TheGameController->selectedSubCastle) View()->DeselectSubCastle(s);
        TheGameController->selectedCity = nullptr;
        TheGameController->selectedSubCastle = nullptr;
        FlushDeferredDeletes();
    }
}

} // namespace
