// Selecting the player's own cities and sub-castles from the panels and the keys, and centring the
// view on one.
#include "Program/GameController.h"
#include "engine/LinkList.h"
#include "gui/MouseCursor.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/SubCastle.h"
#include "troops/TroopWorld.h"
#include "windows/SidePanels.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <algorithm>
#include <vector>

namespace {

// Kinds 4 and 5 are matched against sub-castles; any other kind makes StepCity match cities of the
// current city's own kind.
bool SubCastleKind(int32_t kind) {
    return kind == 4 || kind == 5;
}

bool InsideView(const MapView& view, const City& city) {
    return city.CellX() >= view.scrollMinX && city.CellX() < view.scrollMaxX &&
           city.CellY() >= view.scrollMinY && city.CellY() < view.scrollMaxY;
}

// The next city of the player's kingdom from `current` that fits, walking backwards (direction 1)
// or forwards and wrapping; null when the walk comes back to `current`.
City* StepCity(const MapView& view, City* current, int direction, int32_t kind, SubCastle*& subCastle) {
    Kingdom* own = TheBattleMap ? TheBattleMap->FindKingdom(PlayerKingdom()) : nullptr;
    if (!own) return nullptr;
    const std::vector<City*> cities = ListValues<City>(own->cities);
    const auto at = std::find(cities.begin(), cities.end(), current);
    // A current city that is not in the player's list yields null.
    if (at == cities.end()) return nullptr;
    const int n = int(cities.size());
    const int from = int(at - cities.begin());
    // Steps 1 to n-1 visit every other city once; a one-city kingdom yields null.
    for (int step = 1; step < n; ++step) {
        // The double modulo keeps the index in range: with n 5, from 1 and a backward step of 2,
        // (-1 % 5 + 5) % 5 gives 4. Any direction other than 1 walks forwards.
        City* other = cities[size_t(((direction == 1 ? from - step : from + step) % n + n) % n)];
        if (!InsideView(view, *other)) continue;
        if (SubCastleKind(kind)) {
            // subCastle is written on each probe, so it is only meaningful when a city is
            // returned.
            subCastle = other->FindSubCastleOfKind(kind);
            if (!subCastle) continue;
        } else if (other->Kind() != current->Kind()) {
            continue;
        }
        return other;
    }
    return nullptr;
}

} // namespace

int SelectPlayerObject(int direction, int32_t kind, uint8_t keepSelection) {
    GameController* c = TheGameController;
    MapView* view = c ? c->gameScreen : nullptr;
    City* current = view ? view->currentCity : nullptr;
    // Stepping starts only from a current city owned by the player kingdom; otherwise the result
    // is 0.
    if (!current || current->ownerSide != PlayerKingdom()) return 0;
    City* target = current;
    SubCastle* subCastle = nullptr;
    // Direction 0 stays on the current city and, when a sub-castle kind is asked for, only needs
    // that city to have one.
    if (direction == 0) {
        if (SubCastleKind(kind) && !(subCastle = current->FindSubCastleOfKind(kind))) return 0;
    } else if (!(target = StepCity(*view, current, direction, kind, subCastle))) {
        return 0;
    }
    // With keepSelection the check alone decides the result, and nothing is changed.
    if (keepSelection) return 1;
    if (c->selectedCity) view->DeselectBuilding(c->selectedCity);
    if (c->selectedSubCastle) view->DeselectSubCastle(c->selectedSubCastle);
    // A sub-castle selection clears the selected city, and a city selection clears the selected
    // sub-castle.
    if (SubCastleKind(kind)) {
        view->currentSubCastle = subCastle;
        c->selectedCity = nullptr;
        c->selectedSubCastle = subCastle;
        view->SelectSubCastle(subCastle);
    } else {
        c->selectedSubCastle = nullptr;
        view->currentCity = target;
        c->selectedCity = target;
        view->SelectBuilding(target);
    }
    view->buildingSelected = 1;
    return 1;
}

int SelectNextPlayerObject() {
    GameController* c = TheGameController;
    MapView* view = c ? c->gameScreen : nullptr;
    if (!view) return 0;
    int32_t kind = 0;
    // The kind of the current selection is kept, so direction 2 walks forwards to the next object
    // of that same kind.
    if (c->selectedCity && view->currentCity)
        kind = c->selectedCity->Kind();
    else if (c->selectedSubCastle && view->currentSubCastle)
        kind = c->selectedSubCastle->Kind();
    else
        return 0;
    if (TheMouseCursor) TheMouseCursor->ReleaseCapture();
    SelectPlayerObject(2, kind, 0);
    return 1;
}

void CenterViewOnObject(City* object) {
    MapView* view = TheGameController ? TheGameController->gameScreen : nullptr;
    if (!view || !object) return;
    // Example: a city at cell 15,30 with minimums 0,0 gives the origin 5,8, since the row is
    // rounded down to an even number.
    view->SetViewOrigin(std::max(object->CellX() - 10, view->scrollMinX),
                        std::max(object->CellY() - 21, view->scrollMinY) & ~1);
    view->Redraw();
}
