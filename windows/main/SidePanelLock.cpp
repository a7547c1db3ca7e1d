/*
 * Switches the battle screen's input surfaces off and on as one group: the map area, the main
 * panel's menu and chat panels, the unit panel with its pages, the city panels and the cursor's
 * input lock. Lock and unlock also set the host's panelsLocked and unitPanelsLocked flags.
 * FollowSidePanelLock reads those flags to put a standing lock on a panel made later. Any missing
 * host, window or panel is skipped. MapAreaHold turns the map area off for one scope and relies on
 * a shared write counter to tell whether a lock or unlock came in the meantime.
 */
#include "windows/main/SidePanelLock.h"

#include "Program/GameController.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "windows/WindowHosts.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win98Window.h"
#include "windows/main/Win01Window.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win29Window.h"
#include "windows/unit/Win32Window.h"
#include "windows/unit/Win34Window.h"
#include "world/MapView.h"

namespace {

// The command modes' button lock also shows the buttons greyed: the player sees that the panels
// wait for the map.
void Set(GuiPanel* panel, int32_t value, bool grey = false) {
    // A null panel is skipped, so callers can pass pages that were never built.
    if (!panel) return;
    panel->enabled = value;
    // The grey state follows the value: 0 greys the buttons, any other value ungreys them.
    if (grey) panel->GreyButtons(value == 0);
}

// Counts the locks and unlocks of the map area, so that a hold can tell one came while it stood.
uint32_t MapAreaWrites = 0;

// Null while there is no controller or no game screen; Set and MapAreaHold both accept null.
GuiPanel* MapAreaPanel() {
    GameController* c = TheGameController;
    return c && c->gameScreen ? c->gameScreen->panel : nullptr;
}

void MapArea(int32_t value) {
    // The counter goes up even when there is no map panel, so a standing hold still sees the lock
    // or unlock.
    ++MapAreaWrites;
    Set(MapAreaPanel(), value);
}

void MainPanels(int32_t value, bool grey = false) {
    Win01Window* main = TheWin01Host ? TheWin01Host->mainPanel : nullptr;
    // Without the menu panel, the chat panel is left as it is too.
    if (!main || !main->menuPanel) return;
    Set(main->menuPanel, value, grey);
    Set(main->chatPanel, value, grey);
}

void UnitPanels(int32_t value, bool grey = false) {
    Win05Window* units = UnitPanel();
    if (!units) return;
    Set(units->panel, value, grey);
    if (units->equipmentPage) Set(units->equipmentPage->panel, value, grey);
    if (units->corpsPage) Set(units->corpsPage->panel, value, grey);
    if (units->skillsPage) Set(units->skillsPage->panel, value, grey);
    if (units->beltPage) Set(units->beltPage->panel, value, grey);
}

void CityPanels(int32_t value, bool grey = false) {
    if (!TheWin98) return;
    if (TheWin98->command) Set(TheWin98->command->view, value, grey);
    if (TheWin98->marketPanel) Set(TheWin98->marketPanel->view, value, grey);
    if (TheWin98->postPanel) Set(TheWin98->postPanel->view, value, grey);
}

void CursorLock(int32_t value) {
    if (TheMouseCursor) TheMouseCursor->inputLocked = value;
}

} // namespace

// The map area is locked before the host check, so it goes off even without a main-panel host. A
// nonzero keepUnitPanel leaves the unit panel and its flag alone.
void LockSidePanels(uint8_t keepUnitPanel) {
    MapArea(0);
    Win01HostWindow* host = TheWin01Host;
    if (!host) return;
    host->panelsLocked = true;
    MainPanels(0);
    if (keepUnitPanel == 0) {
        host->unitPanelsLocked = true;
        UnitPanels(0);
    }
    CityPanels(0);
    CursorLock(1);
}

void UnlockSidePanels(uint8_t keepUnitPanel) {
    Win01HostWindow* host = TheWin01Host;
    // While the campaign preparation is open only it, its children and the unit panel take input.
    if (!host || !host->preparation) {
        if (host) host->panelsLocked = false;
        MapArea(1);
        MainPanels(1);
        CityPanels(1);
    }
    // The unit panel is unlocked even while the preparation is open, unless it is kept.
    if (keepUnitPanel == 0) {
        if (host) host->unitPanelsLocked = false;
        UnitPanels(1);
    }
    // The cursor is freed in every case, preparation or not.
    CursorLock(0);
}

// Touches neither host flag, so FollowSidePanelLock learns of this only through the game screen's
// commandMode.
void DisableSidePanelButtons() {
    if (!TheWin01Host) return;
    MainPanels(0, true);
    UnitPanels(0, true);
    CityPanels(0, true);
}

void EnableSidePanelButtons() {
    if (!TheWin01Host) return;
    MainPanels(1, true);
    UnitPanels(1, true);
    CityPanels(1, true);
}

void FollowSidePanelLock() {
    const Win01HostWindow* host = TheWin01Host;
    if (!host) return;
    // Only locks are repeated: a panel made while nothing stands keeps its own enable words.
    if (host->panelsLocked) {
        MainPanels(0);
        CityPanels(0);
    }
    if (host->unitPanelsLocked) UnitPanels(0);
    const GameController* c = TheGameController;
    // A nonzero command mode greys all three groups again, including panels that the flags left
    // enabled.
    if (c && c->gameScreen && c->gameScreen->commandMode != 0) DisableSidePanelButtons();
}

// With hold false, panel_ is null and neither the constructor nor the destructor changes anything.
MapAreaHold::MapAreaHold(bool hold) : panel_(hold ? MapAreaPanel() : nullptr), writes_(MapAreaWrites) {
    if (!panel_) return;
    // Example: the panel stands at 1, so enabled_ becomes 1 and the panel becomes 0 until the
    // scope ends.
    enabled_ = panel_->enabled;
    panel_->enabled = 0;
}

MapAreaHold::~MapAreaHold() {
    // The panel is restored only if it is still the map area and no MapArea call came in between.
    // A LockSidePanels made during the hold raises the counter, so the area stays locked.
    if (panel_ && panel_ == MapAreaPanel() && writes_ == MapAreaWrites) panel_->enabled = enabled_;
}
