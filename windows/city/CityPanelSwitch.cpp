/*
 * Dispatches cities and sub-castles to their panels in TheWin98 by kind: cities of kind 0, 1 and 6
 * and sub-castles of kind 4 and 5; any other kind does nothing. Every call does nothing while
 * TheWin98 or its argument is null. The refresh calls act only for the selected city, or for the
 * sub-castle that an open panel is showing.
 */
#include "windows/city/CityPanelSwitch.h"

#include "Program/GameController.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win98Window.h"

namespace {

// One panel serves all sub-castles of a kind, so callers that refresh must still check which
// sub-castle it shows.
SubCastlePanel* PanelOf(const SubCastle* sc) {
    if (!TheWin98 || !sc) return nullptr;
    if (sc->Kind() == 4) return TheWin98->marketPanel;
    if (sc->Kind() == 5) return TheWin98->postPanel;
    return nullptr;
}

} // namespace

void OpenCityPanel(City* city) {
    if (!TheWin98 || !city) return;
    switch (city->Kind()) {
    case 0:
        if (TheWin98->command) TheWin98->command->Open(0, nullptr);
        break;
    case 1:
        if (TheWin98->townPanel) TheWin98->townPanel->Open(nullptr);
        break;
    case 6:
        if (TheWin98->campPanel) TheWin98->campPanel->Open(nullptr);
        break;
    default:
        break;
    }
}

void CloseCityPanel(City* city) {
    if (!TheWin98 || !city) return;
    switch (city->Kind()) {
    case 0:
        if (TheWin98->command) TheWin98->command->Close();
        break;
    case 1:
        if (TheWin98->townPanel) TheWin98->townPanel->Close();
        break;
    case 6:
        if (TheWin98->campPanel) TheWin98->campPanel->Close();
        break;
    default:
        break;
    }
}

void OpenSubCastlePanel(SubCastle* sc) {
    if (SubCastlePanel* panel = PanelOf(sc)) panel->Open(nullptr);
}

void CloseSubCastlePanel(SubCastle* sc) {
    if (SubCastlePanel* panel = PanelOf(sc)) panel->Close();
}

void RefreshSubCastlePanel(SubCastle* sc, bool newLeader) {
    SubCastlePanel* panel = PanelOf(sc);
    // A closed panel, or one showing another sub-castle of the same kind, is left alone.
    if (!panel || !panel->IsOpen() || panel->subCastle != sc) return;
    // A new general only needs the buttons enabled; otherwise reopening rebuilds the panel's
    // contents.
    if (newLeader)
        panel->EnableButtons();
    else
        panel->Open(nullptr);
}

void RefreshCityQueue(City* city) {
    if (TheWin98 && TheWin98->command && city && city == SelectedCity())
        TheWin98->command->BuildListButtons();
}

void RefreshCityPanel(City* city, int showList) {
    if (!TheWin98 || !city || city != SelectedCity()) return;
    switch (city->Kind()) {
    case 0:
        // showList is passed through unchanged.
        if (TheWin98->command) TheWin98->command->UpdateUnitButtons(showList);
        break;
    case 1:
        // Reopening only what is already open, so a refresh never opens a closed town panel.
        if (TheWin98->townPanel && TheWin98->townPanel->IsOpen()) TheWin98->townPanel->Open(nullptr);
        break;
    case 6:
        if (TheWin98->campPanel && TheWin98->campPanel->IsOpen()) TheWin98->campPanel->Open(nullptr);
        break;
    default:
        break;
    }
}
