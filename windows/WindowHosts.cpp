/*
 * Creates the main-panel host's three windows together and deletes them together. MainPanel reads
 * the panel through the global host pointer and gives null while no host exists.
 */
#include "windows/WindowHosts.h"

#include "windows/Win04Window.h"
#include "windows/main/Win01Window.h"
#include "windows/main/Win11Window.h"

Win01HostWindow* TheWin01Host = nullptr;

Win01HostWindow::Win01HostWindow(Widget* parent, GameController* owner)
    : mainPanel(new Win01Window(parent, owner)), minimap(new Win04Window(parent, owner)),
      groupList(new Win11Window(parent, owner)) {}

void Win01HostWindow::HidePanelsDuringPreparation() {
    // Each slot gets null when the window behind it is missing, so ForgetPreparationHidden and
    // readers never meet stale panels.
    preparationHidden[0] = mainPanel ? mainPanel->menuPanel : nullptr;
    preparationHidden[1] = mainPanel ? mainPanel->chatPanel : nullptr;
    preparationHidden[2] = minimap ? minimap->panel : nullptr;
}

void Win01HostWindow::ForgetPreparationHidden() {
    for (GuiPanel*& hidden : preparationHidden)
        hidden = nullptr;
}

Win01HostWindow::~Win01HostWindow() {
    delete mainPanel;
    mainPanel = nullptr;
    delete minimap;
    minimap = nullptr;
    delete groupList;
    groupList = nullptr;
}

Win01Window* MainPanel() {
    return TheWin01Host ? TheWin01Host->mainPanel : nullptr;
}
