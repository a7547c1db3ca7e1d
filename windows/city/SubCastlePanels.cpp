/*
 * Shows the panels that take the command panel's place when a sub-castle or an own city without a
 * command panel is selected. CityPagePanel holds what they share: the name line, the troop list in
 * the unit panel, and the keyboard press of a numbered button. SubCastlePanel reads its button ids
 * from fields that each subclass's constructor fills, and hands any click it does not handle to
 * the subclass's Command. Win20Window and Win21Window turn order ids into map command modes, and
 * Win21Window also keeps a market window that locks the side panels until it is notified or
 * closed. Win15Window lists an own city's troops and steps through cities of its kind, and
 * Win15_1Window adds the last troop's officer, gold, food and special soldiers.
 */
#include "windows/city/SubCastlePanels.h"

#include "Program/GameController.h"
#include "Program/ScreenControls.h"
#include "engine/LinkList.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "records/City.h"
#include "records/CityWorks.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "windows/city/CitySelection.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win98Window.h"
#include "windows/main/FieldText.h"
#include "windows/main/SidePanelLock.h"
#include "windows/unit/Win05Window.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

namespace {

// The garrison post's order buttons. Open disables them while no leader is stationed, and
// EnableButtons lights them again; 0x108 is the priced one.
constexpr int kPostOrders[4] = {0x103, 0x104, 0x107, 0x108};
// The market's order buttons, handled as kPostOrders are; 0x106 is the priced one.
constexpr int kMarketOrders[3] = {0x103, 0x106, 0x107};
// GoldTest compares with >=, so a city with exactly 100 gold keeps the priced order lit and one
// with 99 greys it.
constexpr int32_t kOrderPrice = 100;
// The special soldiers' names (Big5): 水兵, 兩棲水兵, 藤甲兵, 刺藤甲兵, 蠻牛兵, 蠻象兵, 山賊, 馬賊.
const char* const kSpecialNames[8] = {"\xa4\xf4\xa7\x4c",         "\xa8\xe2\xb4\xcf\xa4\xf4\xa7\x4c",
                                      "\xc3\xc3\xa5\xd2\xa7\x4c", "\xa8\xeb\xc3\xc3\xa5\xd2\xa7\x4c",
                                      "\xc6\x5a\xa4\xfb\xa7\x4c", "\xc6\x5a\xb6\x48\xa7\x4c",
                                      "\xa4\x73\xb8\xe9",         "\xb0\xa8\xb8\xe9"};

// Sets the map view's command mode in slot 0, and does nothing while there is no controller or
// game screen.
void CommandMode(int mode) {
    if (TheGameController && TheGameController->gameScreen)
        TheGameController->gameScreen->SetCommandMode(0, int16_t(mode));
}

// Finds the troop by comparing the stored pointer values. A null list, a null troop or a troop not
// in the list gives row 0, so the unit panel starts at the top.
int RowOf(LinkList* list, Troop* troop) {
    if (!list || !troop) return 0;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetAt(i) == reinterpret_cast<uintptr_t>(troop)) return i;
    return 0;
}

} // namespace

CityPagePanel::CityPagePanel(Widget* parentWidget, Win98Window* owner, const char* layoutFile)
    : CityWindow(parentWidget, layoutFile), host(owner) {}

// Does nothing until city is set. The name is read at a width of 20 and drawn in the fixed colour
// 154, 176, 210.
void CityPagePanel::ShowName() {
    if (!city) return;
    name = std::string(city->Text(CityLayout::kName, 20));
    ShowFieldTextColored(name.c_str(), &nameFont, controls, 0, 2, 24, 1, 154, 176, 210);
}

// The mode is passed through unchanged: sub-castle panels pass 2 for the sub-castle's units, and
// the city panels pass 1 for the city's units.
void CityPagePanel::ListTroops(LinkList* list, Troop* troop, int mode) {
    if (Win05Window* units = UnitPanel()) units->ShowUnits(list, RowOf(list, troop), 0, mode, 0);
}

// The unit panel closes before the view, which closes with result 1.
void CityPagePanel::Close() {
    if (Win05Window* units = UnitPanel()) units->ClosePanel();
    CloseView(1);
}

// Returns 0 only when no view is open. While the game screen's panel is disabled the press is
// swallowed but still returns 1. A captured control is released first, and one in the 0x1xx range
// is drawn normal again. Then button 0x100 + n is clicked if it is enabled: n = 3 clicks 0x103.
int CityPagePanel::PressButton(int n) {
    if (!view) return 0;
    GameController* c = TheGameController;
    if (!c || !c->gameScreen || (c->gameScreen->panel && c->gameScreen->panel->enabled == 0)) return 1;
    if (TheMouseCursor && TheMouseCursor->captured) {
        if ((TheMouseCursor->captured->id & 0xFF00) == 0x100) ShowButtonNormal(TheMouseCursor->captured);
        TheMouseCursor->ReleaseCapture();
    }
    Widget* button = Find(0x100 + n);
    if (button && button->enabled) OnControlClick(button, nullptr);
    return 1;
}

SubCastlePanel::SubCastlePanel(Widget* parentWidget, Win98Window* owner, const char* layoutFile,
                               int32_t ownKind)
    : CityPagePanel(parentWidget, owner, layoutFile), kind(ownKind) {}

// The view opens before anything is looked up. The sub-castle comes from the controller's
// selection, and its city is found on the battle map by cityId and becomes the selected city. Any
// of these may be null, and each later step checks for that.
void SubCastlePanel::Open(Troop* troop) {
    OpenView();
    GameController* c = TheGameController;
    subCastle = c ? c->selectedSubCastle : nullptr;
    city = nullptr;
    if (subCastle && TheBattleMap) city = TheBattleMap->CityById(subCastle->cityId);
    if (c && city) c->selectedCity = city;
    // A sub-castle with no leader keeps all its order buttons grey.
    if (!subCastle || !subCastle->leader)
        for (int i = 0; i < orderCount; ++i)
            DisableButton(Find(orders[i]));
    ShowName();
    MarkPage(Find(pageMark));
    // The button to the other sub-castle stays usable only when the city has one of the other
    // kind.
    if (!city || !city->FindSubCastleOfKind(otherKind)) DisableButton(Find(otherButton));
    if (host && host->statusBar) host->statusBar->Show();
    if (subCastle) ListTroops(&subCastle->units, troop, 2);
    TestCycleButtons(controls, kind, firstStep);
    GoldTest();
    // Shown again under a window's lock or its own order (a unit went in or out), it waits still.
    FollowSidePanelLock();
}

// Child windows close first, so the lock the market holds on the side panels is lifted before the
// panel goes. Any command mode left from an order is cleared and the cursor is set back to shape
// 1.
void SubCastlePanel::Close() {
    CloseOwnWindows();
    if (host && host->statusBar) host->statusBar->Hide(1);
    CityPagePanel::Close();
    GameController* c = TheGameController;
    MapView* screen = c ? c->gameScreen : nullptr;
    if (screen && screen->commandMode) {
        screen->commandMode = 0;
        if (TheMouseCursor) TheMouseCursor->SetShape(1);
    }
    EnableSidePanelButtons();
}

// Lights the order buttons only while the panel is open and a leader is stationed. The following
// GoldTest greys the priced one again when gold is short.
void SubCastlePanel::EnableButtons() {
    if (!view || !subCastle || !subCastle->leader) return;
    for (int i = 0; i < orderCount; ++i)
        EnableButton(Find(orders[i]));
    GoldTest();
}

void SubCastlePanel::GoldTest() {
    if (!view || !subCastle || !subCastle->leader || !city) return;
    EnableIf(Find(pricedButton), city->Int(CityLayout::kGold) >= kOrderPrice);
}

// 0x100 selects object 0 of kind 0, and otherButton selects the first sub-castle of the other
// kind. firstStep and firstStep + 1 step to the previous or next object of this kind, and the
// cycle buttons are tested again only if the view still stands. Every other id goes to Command.
void SubCastlePanel::OnControlClick(Widget* control, Point*) {
    if (!OwnButton(control)) return;
    const int id = control->id;
    if (id == 0x100) {
        SelectCityObject(0, 0, false);
    } else if (id == otherButton) {
        SelectCityObject(0, otherKind, false);
    } else if (id == firstStep || id == firstStep + 1) {
        SelectCityObject(id == firstStep ? 1 : 2, kind, false);
        if (view) TestCycleButtons(controls, kind, firstStep);
    } else {
        Command(id);
    }
}

// A post is kind 5, and its other button leads to kind 4; a market is the reverse.
Win20Window::Win20Window(Widget* parentWidget, Win98Window* owner)
    : SubCastlePanel(parentWidget, owner, "Win20.gui", 5) {
    orders = kPostOrders;
    orderCount = 4;
    pricedButton = 0x108;
    pageMark = 0x102;
    otherButton = 0x101;
    otherKind = 4;
    firstStep = 0x105;
}

// Maps the four post orders to command modes 3, 4, 5 and 6; other ids do nothing.
void Win20Window::Command(int id) {
    switch (id) {
    case 0x103:
        CommandMode(3);
        break;
    case 0x104:
        CommandMode(4);
        break;
    case 0x107:
        CommandMode(5);
        break;
    case 0x108:
        CommandMode(6);
        break;
    default:
        break;
    }
}

Win21Window::Win21Window(Widget* parentWidget, Win98Window* owner)
    : SubCastlePanel(parentWidget, owner, "Win21.gui", 4) {
    orders = kMarketOrders;
    orderCount = 3;
    pricedButton = 0x106;
    pageMark = 0x101;
    otherButton = 0x102;
    otherKind = 5;
    firstStep = 0x104;
}

// Closes and frees the market window if it is still open when the panel is destroyed.
Win21Window::~Win21Window() {
    if (market) {
        market->Close(1);
        delete market;
        market = nullptr;
    }
}

void Win21Window::Command(int id) {
    switch (id) {
    // 0x103 sets command mode 2 and 0x106 sets mode 7. 0x107 opens the market only once: pressed
    // again while the market is open, it does nothing.
    case 0x103:
        CommandMode(2);
        break;
    case 0x106:
        CommandMode(7);
        break;
    case 0x107:
        if (market) break;
        market = new Win22Window(parent, this, 1);
        LockSidePanels(0);
        break;
    default:
        break;
    }
}

void Win21Window::CloseOwnWindows() {
    // As its own close does, so that the lock it holds on the side panels goes with it.
    if (market) OnNotify(market, 1);
}

// Acts only for the market, whatever the code. It closes and frees the market, then lifts the
// side-panel lock taken when it opened.
void Win21Window::OnNotify(Window* child, int) {
    if (!child || child != market) return;
    market->Close(1);
    delete market;
    market = nullptr;
    UnlockSidePanels(0);
}

Win15Window::Win15Window(Widget* parentWidget, Win98Window* owner, const char* layoutFile)
    : CityPagePanel(parentWidget, owner, layoutFile) {}

// With no selected city the view stays open but empty. The city's troops are listed in mode 1, and
// the stepping buttons start at 0x100.
void Win15Window::Open(Troop* troop) {
    OpenView();
    city = SelectedCity();
    if (!city) return;
    ShowName();
    ListTroops(&city->units, troop, 1);
    TestCycleButtons(controls, city->Kind(), 0x100);
}

void Win15Window::OnControlClick(Widget* control, Point*) {
    if (!OwnButton(control) || !city) return;
    // Only the two stepping buttons act: 0x100 steps to the previous city of this kind and 0x101
    // to the next.
    if (control->id != 0x100 && control->id != 0x101) return;
    const int32_t kind = city->Kind();
    SelectCityObject(control->id == 0x100 ? 1 : 2, kind, false);
    if (view) TestCycleButtons(controls, kind, 0x100);
}

Win15_1Window::Win15_1Window(Widget* parentWidget, Win98Window* owner)
    : Win15Window(parentWidget, owner, "Win15_1.gui") {}

void Win15_1Window::Open(Troop* troop) {
    Win15Window::Open(troop);
    if (!city) return;
    // The special barracks value minus 15 indexes the eight names. For example, a value of 17
    // gives index 2, and the count is read at kSpecialTroops + 8. A value outside 15..22 leaves
    // the four texts unshown.
    const int32_t special = city->Int(CityWorkColumns::kSpecialBarracks) - 15;
    if (special < 0 || special > 7) return;
    // The general shown is the last troop in the city's list; an empty list shows no name.
    const Troop* general = city->units.GetCount()
                               ? reinterpret_cast<const Troop*>(city->units.GetAt(city->units.GetCount() - 1))
                               : nullptr;
    texts[0] = general && general->officer ? std::string(general->officer->Name()) : "";
    texts[1] = std::to_string(city->Int(CityLayout::kGold));
    texts[2] = std::to_string(city->Int(CityLayout::kFood));
    texts[3] = std::string(kSpecialNames[special]) + " " +
               std::to_string(city->Int(CityWorkColumns::kSpecialTroops + 4 * uint32_t(special)));
    ShowFieldText(texts[0].c_str(), &fonts[0], controls, 1, 2, 14);
    ShowFieldText(texts[1].c_str(), &fonts[1], controls, 2, 0, 14);
    ShowFieldText(texts[2].c_str(), &fonts[2], controls, 3, 0, 14);
    ShowFieldText(texts[3].c_str(), &fonts[3], controls, 4, 0, 14);
}
