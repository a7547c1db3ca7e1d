/*
 * Keeps the city status bar and the city windows in step with the selected city and with the
 * campaign preparation's camp. RefreshCityFields and RefreshCityLists take a city and, for fields,
 * a bit mask (1 gold, 2 food, 8 development, 0x10 commerce, 0x20 morale, 0x40 population, 0x80
 * name, colour, scale and unit count). They route each change to the status bar, the command
 * panel's stock and transport windows, the market, and the preparation's own stock and market
 * windows. Win98Window creates its six panels in its constructor and deletes them in its
 * destructor. Win03Window is the status bar: it opens its view from its layout on the first Show,
 * reuses it afterwards, and repaints only the groups in the mask.
 */
#include "windows/city/Win98Window.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/ScreenControls.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "records/City.h"
#include "records/CityWorks.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/WindowHosts.h"
#include "windows/city/CityWindow.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win16Window.h"
#include "windows/city/Win18Window.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win23Window.h"
#include "windows/city/Win80Window.h"
#include "windows/main/FieldText.h"
#include "windows/main/Win01Window.h"
#include "windows/unit/UnitPanels.h"

#include <string>

Win98Window* TheWin98 = nullptr;

namespace {

// The led troop's share of intelligence and charm in the status bar: the divisors of the
// governor's development and commerce in the parameter file.
int32_t Share(int32_t value, int32_t divisor) {
    // Example: a value of 80 and a divisor of 10 give 8; a divisor of 0 gives 0 instead of
    // dividing.
    return divisor != 0 ? value / divisor : 0;
}

// The preparation's own stock and market windows show the camp's gold and food.
void ForwardToPreparation(int mask) {
    Win80Window* prep = PreparationWindow();
    // Only the gold (1) and food (2) bits concern these windows; each window is reached through
    // dynamic_cast, so a slot holding another type is skipped.
    if (!prep || !(mask & 3)) return;
    if (auto* stock = dynamic_cast<Win14Window*>(prep->stockWindow)) {
        if (mask & 1) stock->ShowGold();
        if (mask & 2) stock->ShowFood();
    }
    if (auto* trade = dynamic_cast<Win22Window*>(prep->itemWindow)) {
        if (mask & 1) trade->ShowGold();
        if (mask & 2) trade->ShowAmounts();
    }
}

// The main panel's first menu button shares the status bar's place.
void MainPanelButton(bool on) {
    Win01Window* main = MainPanel();
    if (!main || !main->menuPanel) return;
    if (on)
        main->EnableMenuButton0();
    else
        main->DisableMenuButton0();
}

} // namespace

City* SelectedCity() {
    return TheGameController ? TheGameController->selectedCity : nullptr;
}

void RefreshCityFields(City* city, int mask) {
    if (!city) return;
    // The camp of the preparation is nobody's selection, yet its windows show its gold and food.
    const bool bar = TheWin98 && TheWin98->statusBar && city == SelectedCity();
    if (Win80Window* prep = PreparationWindow(); prep && prep->city == city && !bar)
        ForwardToPreparation(mask);
    // Status bar, building and recruiting updates apply only to the selected city.
    if (!TheWin98 || city != SelectedCity()) return;
    if (TheWin98->statusBar) TheWin98->statusBar->RefreshCityFields(mask);
    if (Win18Window* building = OpenBuildingWindow()) building->RefreshButtons();
    if (Win16Window* recruiting = OpenRecruitingWindow()) recruiting->RefreshButtons();
}

void RefreshCityLists(City* city) {
    if (!city) return;
    // The camp of the preparation shows its stock and its merchant's goods in the preparation's own
    // windows.
    if (Win80Window* prep = PreparationWindow(); prep && prep->city == city) {
        if (auto* stock = dynamic_cast<Win14Window*>(prep->stockWindow); stock && stock->city == city) {
            stock->ScrollItemList(-2);
            // The troop list's second argument is true only for a stock window in mode 2; the
            // transport window's stock always passes false.
            stock->ScrollTroopList(-2, stock->mode == 2);
        }
        if (auto* trade = dynamic_cast<Win22Window*>(prep->itemWindow); trade && trade->city == city) {
            trade->ShowTroopItems(-2);
            trade->ShowCityItems(-2);
        }
    }
    if (!TheWin98) return;
    if (Win13Window* panel = TheWin98->command) {
        if (Win14Window* stock = panel->stock; stock && stock->city == city) {
            stock->ScrollItemList(-2);
            stock->ScrollTroopList(-2, stock->mode == 2);
        }
        if (Win23Window* transport = OpenTransportWindow();
            transport && transport->stock && transport->city == city) {
            transport->stock->ScrollItemList(-2);
            transport->stock->ScrollTroopList(-2, false);
        }
    }
    if (Win21Window* market = TheWin98->marketPanel)
        if (Win22Window* trade = market->market; trade && trade->city == city) {
            trade->ShowTroopItems(-2);
            trade->ShowCityItems(-2);
            trade->ShowAmounts();
        }
}

// Each panel gets this window as its owner; the destructor deletes all six directly but hands the
// layout to DeferDelete.
Win98Window::Win98Window(Widget* parentWidget) : layout(new GuiLayout("Win98.gui")) {
    statusBar = new Win03Window(parentWidget, this);
    command = new Win13Window(parentWidget, this);
    postPanel = new Win20Window(parentWidget, this);
    marketPanel = new Win21Window(parentWidget, this);
    townPanel = new Win15Window(parentWidget, this);
    campPanel = new Win15_1Window(parentWidget, this);
}

Win98Window::~Win98Window() {
    delete statusBar;
    statusBar = nullptr;
    delete command;
    command = nullptr;
    delete postPanel;
    postPanel = nullptr;
    delete marketPanel;
    marketPanel = nullptr;
    delete townPanel;
    townPanel = nullptr;
    delete campPanel;
    campPanel = nullptr;
    DeferDelete(layout);
    layout = nullptr;
}

Win03Window::Win03Window(Widget* parentWidget, Win98Window* owner)
    : parent(parentWidget), host(owner), layout(new GuiLayout("Win03.gui")) {}

Win03Window::~Win03Window() {
    Hide(1);
    DeferDelete(layout);
}

void Win03Window::Show() {
    // A view kept from an earlier Show is switched back in and made visible instead of being
    // rebuilt.
    if (view) {
        SwitchPanel(view, true);
        view->visible = 1;
    } else {
        view = OpenLayoutPanel(layout, parent, this, controls);
        // The led troop's shares are printed only while a troop leads; a new view shows what they
        // last said, as the old one kept it, rather than blanks.
        for (int index : {8, 10, 12})
            if (!texts[index].empty())
                ShowFieldText(texts[index].c_str(), &fonts[index], controls, index, 0, 12);
    }
    // 0xFB sets every bit read by RefreshCityFields. While the bar is shown the main panel's first
    // menu button is disabled; Hide enables it again.
    RefreshCityFields(0xFB);
    MainPanelButton(false);
}

int Win03Window::Hide(int result) {
    if (view) {
        view->result = result;
        DropPanel(view);
        // The controls belonged to the dropped view, so they are cleared along with it.
        controls = nullptr;
        MainPanelButton(true);
    }
    return 1;
}

void Win03Window::RefreshCityFields(int mask) {
    City* city = SelectedCity();
    // Without a view or a selected city no field is repainted, but gold and food changes still
    // reach the other windows below.
    if (view && city) {
        Troop* led = city->currentUnit;
        const OfficerRecord* officer = led ? led->officer : nullptr;
        auto number = [&](int index, int32_t value) {
            texts[index] = std::to_string(value);
            ShowFieldText(texts[index].c_str(), &fonts[index], controls, index, 0, 12);
        };
        auto value = [&](uint32_t column) { return city->Int(column); };
        const GameParameters& p = GameParams();
        if (mask & 0x80) {
            const Kingdom* side = TroopKingdom(city->ownerSide);
            const uint16_t c = side ? side->colour : 0xFFFF;
            // Unpacks a 5-6-5 colour into 8-bit channels: 0xFFFF gives 248, 252 and 248, and
            // 0xF800 gives 248, 0 and 0.
            ShowFieldColor(100, uint8_t((c >> 8) & 0xF8), uint8_t((c >> 3) & 0xFC), uint8_t((c << 3) & 0xF8),
                           controls, 0, 0);
            texts[1] = std::string(city->Text(CityLayout::kName, 20));
            ShowFieldText(texts[1].c_str(), &fonts[1], controls, 1, 2, 12);
            number(2, city->Scale());
            number(3, city->units.GetCount());
        }
        if (mask & 0x40) number(4, value(CityLayout::kPopulation));
        if (mask & 0x01) number(5, value(CityLayout::kGold));
        if (mask & 0x02) number(6, value(CityLayout::kFood));
        if (mask & 0x08) {
            number(7, value(CityWorkColumns::kDevelopment));
            if (officer)
                number(8, Share(officer->Get(OfficerLayout::kIntelligence), p.governorDevelopmentDivisor));
        }
        if (mask & 0x10) {
            number(9, value(CityWorkColumns::kCommerce));
            // Field 10 adds the intelligence share under the first commerce divisor to the charm
            // share under the second.
            if (officer)
                number(10, Share(officer->Get(OfficerLayout::kIntelligence), p.governorCommerceDivisor[0]) +
                               Share(officer->Get(OfficerLayout::kCharm), p.governorCommerceDivisor[1]));
        }
        if (mask & 0x20) number(11, value(CityWorkColumns::kMorale));
        // Field 12 is repainted on every call while a troop leads, whatever the mask.
        if (officer) number(12, Share(officer->Get(OfficerLayout::kCharm), p.governorDevelopmentDivisor));
    }
    // Forwarding below is limited to the gold and food bits and needs the owning Win98Window.
    if (!(mask & 3) || !host) return;
    ForwardToPreparation(mask);
    // The command panel's stock and the transport window's stock are refreshed alike; either one
    // may be absent.
    if (Win13Window* panel = host->command)
        for (Win14Window* stock :
             {panel->stock, OpenTransportWindow() ? OpenTransportWindow()->stock : nullptr})
            if (stock) {
                if (mask & 1) stock->ShowGold();
                if (mask & 2) stock->ShowFood();
            }
    if (Win21Window* market = host->marketPanel)
        if (Win22Window* trade = market->market) {
            if (mask & 1) trade->ShowGold();
            if (mask & 2) trade->ShowAmounts();
        }
    // A gold change also makes the post and market panels rerun their GoldTest.
    if (mask & 1) {
        if (host->postPanel) host->postPanel->GoldTest();
        if (host->marketPanel) host->marketPanel->GoldTest();
    }
}
