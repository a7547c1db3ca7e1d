#include "Program/ScriptPoints.h"

#include "Program/GameController.h"
#include "engine/LinkList.h"
#include "gui/GuiPanel.h"
#include "gui/RootWidget.h"
#include "platform/ScriptMarks.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/MapView.h"

#include <cstring>
#include <vector>

namespace {

// The front-most window whose picture is at (x, y): what a person sees there.
const Widget* WindowAt(int x, int y) {
    LinkList* children = TheRootWidget ? TheRootWidget->children : nullptr;
    for (int i = 0; children && i < children->GetCount(); ++i) {
        auto* w = reinterpret_cast<Widget*>(children->GetAt(i));
        if (!w || !w->visible) continue;
        Rect r;
        w->GetRect(&r);
        Point p(x, y);
        if (r.Contains(p) && w->HitTest(&p)) return w;
    }
    return nullptr;
}

bool YardCell(const MapCell* cell, const City& keep) {
    if (!cell || cell->cityId != keep.id || cell->sightCount < 2) return false;
    return cell->zoneByte == 12 || cell->zoneByte == 14 || cell->zoneByte == 16 || cell->zoneByte == 18;
}

// Nothing a click would pick there: no city's ground or building, no troop near.
bool BareGround(MapView& view, int px, int py) {
    BattleMap& map = *TheBattleMap;
    int32_t cx = 0, cy = 0, ox = 0, oy = 0;
    view.PixelToCell(px, py, 20, cx, cy);
    const MapCell* cell = map.CellAt(cx, cy);
    if (!cell || cell->cityId != 0 || cell->sightCount < 2 || view.FindOverlayAt(px, py, ox, oy))
        return false;
    // The troops the map's own hit test looks at, and a cell more round them.
    const int32_t hx = view.viewX + px / 40, hy = view.viewY / 2 + py / 20;
    for (int32_t ux = hx - 1; ux <= hx + 2; ++ux)
        for (int32_t uy = hy - 2; uy <= hy + 6; ++uy)
            if (ux >= 0 && uy >= 0 && ux < map.unitGridWidth && uy < map.unitGridRows &&
                map.FirstObjectAt(ux, uy))
                return false;
    return true;
}

// Of the map's points that no window covers and that `fits`, the one nearest the middle of them
// all; away from the screen's edges, where the pointer scrolls the view.
template <class Fits>
bool MapPoint(int& x, int& y, Fits fits) {
    GameController* c = TheGameController;
    MapView* view = c ? c->gameScreen : nullptr;
    if (!view || !view->panel || !TheBattleMap) return false;
    const int32_t keptX = view->cellOffsetX, keptY = view->cellOffsetY;
    std::vector<Point> found;
    for (int py = 25; py < 550; py += 10)
        for (int px = 25; px < 780; px += 10)
            if (WindowAt(px, py) == view->panel && fits(*view, px, py)) found.emplace_back(px, py);
    view->cellOffsetX = keptX;
    view->cellOffsetY = keptY;
    if (found.empty()) return false;
    long sx = 0, sy = 0;
    for (const Point& p : found) {
        sx += p.x;
        sy += p.y;
    }
    const long mx = sx / long(found.size()), my = sy / long(found.size());
    auto away = [&](const Point& p) { return (p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my); };
    const Point* best = &found.front();
    for (const Point& p : found)
        if (away(p) < away(*best)) best = &p;
    x = best->x;
    y = best->y;
    return true;
}

bool KeepPoint(int& x, int& y) {
    const City* keep = ScriptKeep();
    return keep && MapPoint(x, y, [keep](MapView& view, int px, int py) {
               int32_t cx = 0, cy = 0;
               view.PixelToCell(px, py, 20, cx, cy);
               return YardCell(TheBattleMap->CellAt(cx, cy), *keep);
           });
}

// The first of the player's generals in the field that is in view, where the map's own hit test
// would pick him.
bool GeneralPoint(int& x, int& y) {
    Kingdom* own = TheBattleMap ? TheBattleMap->FindKingdom(PlayerKingdom()) : nullptr;
    if (!own) return false;
    std::vector<Troop*> generals;
    for (Troop* t : ListValues<Troop>(own->fieldUnits))
        if (t->owner == PlayerKingdom() && !t->IsGone() && t->ledUnit) generals.push_back(t);
    for (Troop* t : generals)
        if (MapPoint(x, y, [t](MapView& view, int px, int py) {
                return t->HitTest(view.viewX * 40 + px, view.viewY * 10 + py) != 0;
            }))
            return true;
    return false;
}

bool KeepOnMinimap(int& x, int& y) {
    GameController* c = TheGameController;
    const MapView* view = c ? c->gameScreen : nullptr;
    const City* keep = ScriptKeep();
    if (!view || !keep || view->mapWidth <= 0 || view->mapHeight <= 0) return false;
    // The inverse of the minimap's own reading of a click, to the middle of the keep's cell.
    const int32_t left = c->minimapAreaX + 25 + view->minimapLeft,
                  top = c->minimapAreaY + 27 + view->minimapTop;
    x = left + int((2 * keep->CellX() + 1) * view->minimapWidth / (2 * view->mapWidth));
    y = top + int((2 * keep->CellY() + 1) * view->minimapHeight / (2 * view->mapHeight));
    return true;
}

bool NamedPoint(const char* name, int& x, int& y) {
    if (std::strcmp(name, "keep") == 0) return KeepPoint(x, y);
    if (std::strcmp(name, "keep-map") == 0) return KeepOnMinimap(x, y);
    if (std::strcmp(name, "ground") == 0) return MapPoint(x, y, BareGround);
    if (std::strcmp(name, "general") == 0) return GeneralPoint(x, y);
    return false;
}

} // namespace

City* ScriptKeep() {
    Kingdom* own = TheBattleMap ? TheBattleMap->FindKingdom(PlayerKingdom()) : nullptr;
    if (!own) return nullptr;
    const int32_t player = PlayerKingdom();
    if (own->mainCity && own->mainCity->ownerSide == player) return own->mainCity;
    for (City* city : ListValues<City>(own->cities))
        if (city->ownerSide == player && city->Kind() == 0) return city;
    return nullptr;
}

void InstallScriptPoints() {
    platform::SetScriptPointHook(NamedPoint);
}
