#include "windows/main/PanelKeys.h"

#include "Program/GameController.h"
#include "engine/LinkList.h"
#include "events/EventManager.h"
#include "gui/GuiPanel.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/SidePanels.h"
#include "windows/WindowHosts.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win16Window.h"
#include "windows/city/Win18Window.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win80Window.h"
#include "windows/city/Win98Window.h"
#include "windows/main/Win01Window.h"
#include "windows/main/Win11Window.h"
#include "windows/main/Win26Window.h"
#include "windows/main/Win37Window.h"
#include "windows/main/Win41Window.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win29Window.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <cctype>
#include <vector>

namespace {

constexpr uint32_t kTab = 9;
constexpr uint32_t kEscape = 27;
constexpr uint32_t kF1 = 112;
constexpr uint32_t kF2 = 113;
constexpr uint32_t kF3 = 114;
constexpr uint32_t kF5 = 116;
constexpr uint32_t kF6 = 117;
constexpr uint32_t kF7 = 118;
constexpr uint32_t kF8 = 119;

MapView* View() {
    return TheGameController ? TheGameController->gameScreen : nullptr;
}

bool MapAreaEnabled() {
    const MapView* view = View();
    return view && view->panel && view->panel->enabled == 1;
}

// A map view without its map area counts as locked only when the area exists and is off.
bool MapAreaLocked() {
    const MapView* view = View();
    return view && view->panel && view->panel->enabled == 0;
}

// A command mode shows the side panels' buttons greyed: their keys wait with them, as a click would.
bool Greyed(const GuiPanel* panel) {
    return panel && panel->greyed != 0;
}

Win13Window* CityCommand() {
    return TheWin98 ? TheWin98->command : nullptr;
}

// The topmost window of the main panel: the list window, else the overview, else the game menu.
// True when one of them exists, open or not.
bool CloseTopMainWindow(Win01Window* main) {
    if (!main) return false;
    if (main->listWindow) {
        main->listWindow->HandleEscape();
        return true;
    }
    if (main->overview) {
        main->overview->HandleEscape();
        return true;
    }
    if (main->gameMenu) {
        main->gameMenu->HandleEscape();
        return true;
    }
    return false;
}

void Escape() {
    // At most one window of the city's and the main panel's chain: the one on top.
    Win13Window* command = CityCommand();
    if (command && command->building)
        command->building->PressClose();
    else if (command && command->recruiting)
        command->recruiting->PressClose();
    else
        CloseTopMainWindow(MainPanel());

    // Then every open page that has no window above it.
    if ((command = CityCommand()) && command->stock) command->stock->PressClose();
    if (Win80Window* prep = PreparationWindow())
        if (auto* stock = dynamic_cast<Win14Window*>(prep->stockWindow)) stock->PressClose();
    if (Win05Window* unit = UnitPanel(); unit && unit->equipmentPage) unit->equipmentPage->PressClose();
    if (Win05Window* unit = UnitPanel(); unit && unit->corpsPage) unit->corpsPage->PressClose();
    if (Win21Window* market = TheWin98 ? TheWin98->marketPanel : nullptr; market && market->market)
        market->market->PressClose();
    if (Win80Window* prep = PreparationWindow())
        if (auto* items = dynamic_cast<Win22Window*>(prep->itemWindow)) items->PressClose();
}

void CorpsPageKey() {
    Win05Window* unit = UnitPanel();
    if (!unit || !unit->corpsPage) return;
    if (unit->corpsPage->panel)
        unit->corpsPage->PressClose();
    else if (MapAreaEnabled() && !Greyed(unit->panel))
        unit->PressButtonKey(0);
}

// F5, F7 and F8: the main panel's window closes when it is there, else its menu button opens it.
void ToggleMainWindow(int menuButton) {
    Win01Window* main = MainPanel();
    if (!main) return;
    switch (menuButton) {
    case 0:
        if (main->gameMenu) {
            main->gameMenu->HandleEscape();
            return;
        }
        break;
    case 2:
        if (main->overview) {
            main->overview->HandleEscape();
            return;
        }
        break;
    default:
        if (main->listWindow) {
            main->listWindow->HandleEscape();
            return;
        }
        break;
    }
    if (MapAreaEnabled() && !Greyed(main->menuPanel)) main->PressMenuButton(menuButton);
}

void Tab() {
    GameController* c = TheGameController;
    if (c && c->gameScreen) c->gameScreen->tabFlag = 0;
    if (!c || !c->running) return;
    if (Win05Window* unit = UnitPanel(); unit && unit->NextRowKey()) return;
    if (MapAreaLocked()) return;
    if (SelectNextPlayerObject()) return;
    if (TheWin01Host && TheWin01Host->groupList) TheWin01Host->groupList->SelectNextGroup();
}

// A city panel button through the command panel, else the market's panel, else the post's: the
// next one only when the one before is not open.
void PressCityChain(int command, int market, int post) {
    if (Win13Window* w = CityCommand(); w && w->PressButton(command)) return;
    if (!TheWin98) return;
    if (Win21Window* w = TheWin98->marketPanel; w && w->PressButton(market)) return;
    if (Win20Window* w = TheWin98->postPanel) w->PressButton(post);
}

std::vector<Troop*> SelectedTroops() {
    std::vector<Troop*> troops;
    if (TheGameController && TheGameController->selection)
        for (Troop* t : ListValues<Troop>(*TheGameController->selection))
            if (t) troops.push_back(t);
    return troops;
}

void FollowHome() {
    if (!TheBattleMap) return;
    for (Troop* t : SelectedTroops())
        if (City* home = TheBattleMap->CityById(t->homeCity)) NetCmdFollowTarget(t, home, 0);
}

// Every selected troop follows toward the marked city of the first one's side.
void FollowMarkedCity() {
    const std::vector<Troop*> troops = SelectedTroops();
    if (troops.empty() || !TheBattleMap) return;
    Kingdom* side = TheBattleMap->FindKingdom(troops.front()->owner);
    if (!side || !side->mainCity) return;
    for (Troop* t : troops)
        NetCmdFollowTarget(t, side->mainCity, 0);
}

void Halt() {
    for (Troop* t : SelectedTroops())
        NetCmdHalt(t);
}

// E, Q and W: the object of that kind at the selected city, or at the player's marked city when
// nothing is selected through the panels.
void SelectAtCity(int32_t kind) {
    MapView* view = View();
    if (!view || !view->buildingSelected) {
        Kingdom* own = TheBattleMap ? TheBattleMap->FindKingdom(PlayerKingdom()) : nullptr;
        if (!own || !own->mainCity) return;
        if (view) view->currentCity = own->mainCity;
    }
    SelectPlayerObject(0, kind, 0);
}

} // namespace

void HandlePanelKeyDown(uint32_t key) {
    switch (key) {
    case kTab:
        Tab();
        return;
    case kEscape:
        Escape();
        return;
    case kF1:
        CorpsPageKey();
        return;
    case kF2:
    case kF3:
        if (Win05Window* unit = UnitPanel()) unit->PressButtonKey(key == kF2 ? 1 : 2);
        return;
    case kF5:
        ToggleMainWindow(0);
        return;
    case kF7:
        ToggleMainWindow(2);
        return;
    case kF8:
        ToggleMainWindow(3);
        return;
    case kF6: {
        GameController* c = TheGameController;
        const Win01Window* main = MainPanel();
        if (main && Greyed(main->menuPanel)) return;
        if (c && c->eventManager && c->eventManager->runnerActive == 0) c->eventManager->StartRunner(101);
        return;
    }
    default:
        return;
    }
}

void HandlePanelChar(uint32_t character) {
    if (View() && !MapAreaEnabled()) return;
    switch (std::toupper(static_cast<int>(character & 0xFF))) {
    case 'A':
        PressCityChain(0x07, 0x03, 0x03);
        return;
    case 'D':
        PressCityChain(0x0b, 0x07, 0x07);
        return;
    case 'S':
        PressCityChain(0x0a, 0x06, 0x04);
        return;
    case 'F':
        if (Win20Window* post = TheWin98 ? TheWin98->postPanel : nullptr) post->PressButton(0x08);
        return;
    case 'B':
        FollowHome();
        return;
    case 'C':
        FollowMarkedCity();
        return;
    case 'H':
        Halt();
        return;
    case 'P':
        if (TheGameController && !TheGameController->networked) TheGameController->running ^= 1;
        return;
    case 'E':
        SelectAtCity(5);
        return;
    case 'Q':
        SelectAtCity(0);
        return;
    case 'W':
        SelectAtCity(4);
        return;
    case '`':
        if (Win05Window* unit = UnitPanel(); unit && MapAreaEnabled()) unit->SwitchSubPageKey();
        return;
    default:
        return;
    }
}

void CloseSidePanels() {
    if (Win05Window* unit = UnitPanel()) {
        unit->ClosePanel();
        if (unit->equipmentPage) unit->equipmentPage->PressClose();
    }
    if (TheWin98) {
        // The command panel's own windows close through their buttons first: that way each one
        // lifts the lock it holds on the side panels, which closing the command panel would not.
        if (Win13Window* command = TheWin98->command) {
            if (command->building) command->building->PressClose();
            if (command->recruiting) command->recruiting->PressClose();
            if (command->stock) command->stock->PressClose();
            command->Close();
        }
        if (TheWin98->townPanel) TheWin98->townPanel->Close();
        if (TheWin98->campPanel) TheWin98->campPanel->Close();
        if (TheWin98->marketPanel) TheWin98->marketPanel->Close();
        if (TheWin98->postPanel) TheWin98->postPanel->Close();
    }
    if (Win01Window* main = MainPanel()) {
        main->RemoveChatPage();
        CloseTopMainWindow(main);
    }
}
