/*
 * Lets go of a city's panels and map modes when the city, or one of its sub-castles, is the
 * controller's selection. Map modes end first, then the command panel's children and the market
 * close; the current selections are deselected; the city's own panel and its sub-castles' panels
 * close. The selection fields are cleared last, because the deselect calls above still read them.
 */
#include "windows/city/CityPanelRelease.h"

#include "Program/GameController.h"
#include "gui/MouseCursor.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "troops/TroopWorld.h"
#include "windows/city/CityPanelSwitch.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win22Window.h"
#include "windows/city/Win98Window.h"
#include "windows/main/SidePanelLock.h"
#include "world/MapView.h"

namespace {

// A sub-castle belongs to a city when its cityId equals the city's id.
bool OfCity(const SubCastle* sc, const City* city) {
    return sc && city && sc->cityId == city->id;
}

} // namespace

bool PlayerHoldsCity(const City* city) {
    return city && city->ownerSide == PlayerKingdom();
}

void ReleaseCityPanels(City* city) {
    GameController* c = TheGameController;
    if (!city || !c) return;
    MapView* view = c->gameScreen;
    // The panels, their windows, a placement and a city order all belong to the selection.
    SubCastle* sub = OfCity(c->selectedSubCastle, city) ? c->selectedSubCastle : nullptr;
    // A city that is neither selected nor owns the selected sub-castle is left as it is.
    if (c->selectedCity != city && !sub) return;

    if (view) {
        if (view->placingBuilding) {
            view->placingBuilding = 0;
            // A building placement holds the mouse capture, so ending it must release the capture.
            if (TheMouseCursor) TheMouseCursor->ReleaseCapture();
        }
        if (view->commandMode) {
            view->commandMode = 0;
            // Command mode had kept the side-panel buttons off; they are enabled again here.
            EnableSidePanelButtons();
        }
        if (TheMouseCursor) TheMouseCursor->SetShapeChecked(1);
    }
    if (TheWin98) {
        if (TheWin98->command) TheWin98->command->CloseChildren();
        if (Win21Window* market = TheWin98->marketPanel; market && market->market)
            market->OnNotify(market->market, 1);
    }
    if (view) {
        // Deselecting takes the units shown around it back inside and closes its panel.
        if (c->selectedCity) view->DeselectBuilding(c->selectedCity);
        if (c->selectedSubCastle) view->DeselectSubCastle(c->selectedSubCastle);
    }
    // A panel whose units were not shown closes all the same.
    CloseCityPanel(city);
    if (TheWin98 && sub) {
        if (TheWin98->marketPanel && TheWin98->marketPanel->subCastle == sub) TheWin98->marketPanel->Close();
        if (TheWin98->postPanel && TheWin98->postPanel->subCastle == sub) TheWin98->postPanel->Close();
    }
    // Cleared only now, after every call above that reads the selection.
    c->selectedCity = nullptr;
    c->selectedSubCastle = nullptr;
    c->cityPanelMode = 0;
    if (view) {
        if (view->currentCity == city) view->currentCity = nullptr;
        view->currentSubCastle = nullptr;
        view->buildingSelected = 0;
    }
}
