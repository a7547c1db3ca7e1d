/*
 * Holds the battle map's two grids: the terrain cell grid (width by rows, row-major) and the
 * coarser unit grid, which has half as many rows when a map is loaded. Each unit cell has an
 * occupancy chain of object ids and one object pointer. Unit cell (x, y) reads its terrain at row
 * 2*y. AllocGrid must run before the unit-grid calls; until then they do nothing or return 0 or
 * null. Area markers write cell fields and sight counts, and the sight operations report to the
 * minimap. FirstObjectAt and NextObjectAt share one cursor, so one chain walk runs at a time.
 */
#include "world/BattleMap.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/ScenarioData.h"
#include "world/DiamondWalk.h"
#include "world/MapView.h"
#include "world/PathSearch.h"

#include <algorithm>

BattleMap* TheBattleMap = nullptr;

namespace {

// Entries are stored as integers and deleted as RootObject; a stored 0 would end the walk early.
void DeleteOwnedObjects(LinkList* list) {
    if (!list) return;
    for (uintptr_t v = list->First(); v != 0; v = list->Next())
        delete reinterpret_cast<RootObject*>(v);
    list->RemoveAll();
}

// A non-owning list only drops its entries. The pointer is nulled so that a second call does
// nothing.
void DeleteList(LinkList*& list, bool owning) {
    if (!list) return;
    if (owning) DeleteOwnedObjects(list);
    list->RemoveAll();
    delete list;
    list = nullptr;
}

// The minimap hears of sight changes only while a battle screen is there to show them.
void NotifyMinimap(int32_t x, int32_t y, int32_t mode) {
    if (TheGameController && TheGameController->gameScreen)
        TheGameController->gameScreen->PlotMinimap(x, y, mode);
}

// Land seen before (a count of 1, grey on the minimap) that a city or an event lights again is in
// sight once more: the minimap shows it in its colours, as it does land a troop walks into, or it
// stays grey while troops on it are dotted there.
bool ComesIntoSight(uint8_t before, uint8_t after) {
    return before == 1 && after >= 2;
}

// Clamped rather than wrapped: 254 + 2 gives 255 and 1 - 2 gives 0.
uint8_t AddSaturated(uint8_t v, int add) {
    return static_cast<uint8_t>(std::clamp(int(v) + add, 0, 255));
}

} // namespace

// Every side starts as computer-run except side 1. The unit grid's own lists come only from
// AllocGrid.
BattleMap::BattleMap() : scenario(new ScenarioData) {
    std::fill(std::begin(sideActive), std::end(sideActive), uint8_t(1));
    sideActive[1] = 0;
    for (LinkList*& list : objectLists)
        list = new LinkList;
}

// The three object lists are emptied of their objects and the unit grid is freed before the lists
// themselves are deleted.
BattleMap::~BattleMap() {
    FreeObjectLists();
    for (LinkList*& list : objectLists)
        DeleteList(list, true);
    FreeCells();
    if (deadOfficers) {
        for (uintptr_t v = deadOfficers->First(); v != 0; v = deadOfficers->Next())
            delete reinterpret_cast<OfficerRecord*>(v);
        delete deadOfficers;
    }
    delete scenario;
    if (TheBattleMap == this) TheBattleMap = nullptr;
}

void BattleMap::SetCells(std::unique_ptr<MapCell[]> grid, int32_t w, int32_t r) {
    cells = std::move(grid);
    // A null grid leaves width and rows at 0, so InGrid rejects every cell.
    width = cells ? w : 0;
    rows = cells ? r : 0;
    cellCount = width * rows;
}

// Width and rows stay as they were, so a later AllocGrid still sizes the unit grid from them.
void BattleMap::FreeCells() {
    cells.reset();
    cellCount = 0;
}

const MapCell* BattleMap::ReadCell(int32_t x, int32_t y, const CellBounds& bounds) {
    if (!cells || x <= bounds.left || y <= bounds.top || x >= bounds.right || y >= bounds.bottom ||
        !InGrid(x, y))
        return &kBorderCell;
    MapCell& cell = cells[size_t(y) * size_t(width) + size_t(x)];
    // The edge write happens on every read and before the pass-through check, so edge cells stay
    // obstacles even with the switch on.
    if (y < 3 || x >= width - 1) cell.obstacle = 1;
    if (TheGameController && TheGameController->passThrough && y >= 3 && x < width - 1) {
        // The cheat must never reach the stored map (a save would keep its holes).
        passThroughCell_ = cell;
        passThroughCell_.obstacle = 0;
        return &passThroughCell_;
    }
    return &cell;
}

MapCell* BattleMap::CellAt(int32_t x, int32_t y) {
    // Index y * width + x: with width 70, cell (5, 2) is entry 145.
    return cells && InGrid(x, y) ? &cells[size_t(y) * size_t(width) + size_t(x)] : nullptr;
}

const MapCell* BattleMap::CellAt(int32_t x, int32_t y) const {
    return cells && InGrid(x, y) ? &cells[size_t(y) * size_t(width) + size_t(x)] : nullptr;
}

bool BattleMap::SetCellField(MapCell& c, int32_t op, uint16_t value) {
    // Byte fields keep only the low byte (0x1234 gives 0x34); only operation 8 stores all 16 bits.
    const uint8_t low = static_cast<uint8_t>(value);
    switch (op) {
    case 0:
        c.obstacle = low;
        return true;
    case 2:
        c.zoneByte = low;
        return true;
    case 4:
        c.ownerMark = low;
        return true;
    case 5:
        c.cityId = low;
        return true;
    case 6:
        c.fogMark = low;
        return true;
    case 8:
        c.overlayTile = value;
        return true;
    default:
        return false;
    }
}

void BattleMap::MarkArea(int32_t x, int32_t y, int32_t size, int32_t op, uint16_t value) {
    const uint8_t low = static_cast<uint8_t>(value);
    // Cells off the grid are skipped. Plain field writes are handled by SetCellField, and the
    // switch below handles only the sight operations and the clear.
    WalkDiamond(x, y, size, [&](int32_t cx, int32_t cy, int32_t, int32_t, int32_t, int32_t) {
        MapCell* c = CellAt(cx, cy);
        if (!c || SetCellField(*c, op, value)) return;
        switch (op) {
        case 7: {
            const uint8_t before = c->sightCount;
            // A count under 2 takes the value's low byte as it is; a higher count goes up by one.
            // A cell that was at 0 notifies whatever its new count is.
            c->sightCount = before < 2 ? low : AddSaturated(before, 1);
            if (before == 0 || ComesIntoSight(before, c->sightCount)) NotifyMinimap(cx, cy, 1);
            break;
        }
        case 9:
            // Counts down by one but never below 1; reaching 1 turns the cell grey (mode 2).
            if (c->sightCount > 1) {
                --c->sightCount;
                if (c->sightCount == 1) NotifyMinimap(cx, cy, 2);
            }
            c->seen = 1;
            break;
        case 10:
            // An unseen cell goes straight to 2, lit in one step.
            if (c->sightCount == 0) {
                c->sightCount = 2;
                NotifyMinimap(cx, cy, 1);
            } else {
                const uint8_t before = c->sightCount;
                c->sightCount = AddSaturated(before, 1);
                if (ComesIntoSight(before, c->sightCount)) NotifyMinimap(cx, cy, 1);
            }
            c->seen = 1;
            break;
        case 11:
            // Held at 0: a count that wrapped would keep the area lit for good.
            c->sightCount = AddSaturated(c->sightCount, -2);
            if (c->sightCount < 2) c->seen = 1;
            if (c->sightCount == 0) NotifyMinimap(cx, cy, 0);
            if (c->sightCount == 1) NotifyMinimap(cx, cy, 2);
            break;
        case 12: {
            const uint8_t before = c->sightCount;
            // Two up: 0 becomes 2 and 1 becomes 3, and both notify; 2 becomes 4 with no notice.
            c->sightCount = AddSaturated(before, 2);
            if (c->sightCount == 2 || ComesIntoSight(before, c->sightCount)) NotifyMinimap(cx, cy, 1);
            break;
        }
        case 100:
            // The sight count and zone byte are kept.
            c->obstacle = 0;
            c->ownerMark = 0;
            c->cityId = 0;
            c->overlayTile = MapCell::kNoTile;
            c->layerTile = MapCell::kNoTile;
            break;
        default:
            break;
        }
    });
}

bool BattleMap::IsAreaClearOfLayer(int32_t x, int32_t y, int32_t size, int32_t mode) const {
    // Only mode 1 checks the layer; every other mode counts as clear. Cells off the grid count as
    // clear.
    if (mode != 1) return true;
    bool clear = true;
    WalkDiamond(x, y, size, [&](int32_t cx, int32_t cy, int32_t, int32_t, int32_t, int32_t) {
        const MapCell* c = CellAt(cx, cy);
        if (c && c->layerTile != MapCell::kNoTile) clear = false;
    });
    return clear;
}

void BattleMap::ClearFootprint(int32_t kind, int32_t x, int32_t y, int32_t size) {
    WalkDiamond(x, y, size, [&](int32_t cx, int32_t cy, int32_t, int32_t row, int32_t length, int32_t k) {
        MapCell* c = CellAt(cx, cy);
        if (!c) return;
        c->obstacle = 0;
        // Every cell of the diamond is freed. Kinds 1 to 3 also drop the overlay on the first and
        // last cell of each row from row size-1 onward.
        if (kind >= 1 && kind <= 3 && row >= size - 1 && (k == 0 || k == length - 1))
            c->overlayTile = MapCell::kNoTile;
    });
}

void BattleMap::AllocGrid() {
    // Freed first, so a second call does not leave the previous chains and lists behind.
    FreeGrid();
    if (width == 0) {
        // Without a map, a fixed 70 by 224 grid is used and recorded as the map size too; with a
        // map, each unit row spans two cell rows.
        width = 70;
        rows = 224;
        unitGridWidth = 70;
        unitGridRows = 224;
    } else {
        unitGridWidth = width;
        unitGridRows = rows / 2;
    }
    unitGridCount = unitGridWidth * unitGridRows;
    if (TheScreenSettings) {
        TheScreenSettings->mapWidth = unitGridWidth;
        TheScreenSettings->mapHeight = unitGridRows;
        TheScreenSettings->mapGrid = unitGridCount;
    }
    // The view covers the whole unit grid, so FirstObjectAt accepts every unit cell until the view
    // is narrowed.
    occupancyView = {0, 0, unitGridWidth, unitGridRows};
    // The arrays are value-initialized: every chain starts empty and every object slot null.
    occupancy.reset(new OccupancyNode*[size_t(unitGridCount)]());
    cellObjects.reset(new MapObject*[size_t(unitGridCount)]());
    dyingTroops = new LinkList;
    missiles = new LinkList;
    mapItems = new LinkList;
    PreparePathSearch(unitGridWidth, unitGridRows);
    // The corpses' pictures are read with the map: the first fall of the battle reads no file.
    if (TheResourceStore)
        for (int type : {115, 116, 117, 118, 128})
            TheResourceStore->LoadUnitAnimation(type, nullptr, nullptr);
}

// The three lists keep existing and only lose their objects.
void BattleMap::FreeObjectLists() {
    for (LinkList* list : objectLists)
        DeleteOwnedObjects(list);
    FreeGrid();
}

void BattleMap::FreeGrid() {
    // Missiles and map items are deleted with their lists; the dying troops' list only drops its
    // entries.
    DeleteList(missiles, true);
    DeleteList(dyingTroops, false);
    if (occupancy) {
        for (int32_t i = 0; i < unitGridCount; ++i) {
            for (OccupancyNode* n = occupancy[i]; n;) {
                OccupancyNode* next = n->next;
                delete n;
                n = next;
            }
        }
        occupancy.reset();
    }
    // Cleared so that NextObjectAt cannot follow a freed node.
    occupancyCursor = nullptr;
    DeleteList(mapItems, true);
    cellObjects.reset();
}

void BattleMap::AddObjectAt(int32_t x, int32_t y, uintptr_t id) {
    if (!occupancy || !InUnitGrid(x, y)) return;
    OccupancyNode** link = &occupancy[UnitCellIndex(x, y)];
    // A new id is appended at the chain's end; an id already on this cell is not added twice.
    for (; *link; link = &(*link)->next)
        if ((*link)->id == id) return;
    *link = new OccupancyNode{id, nullptr};
}

void BattleMap::ReserveOccupancy(size_t occupants) {
    if (!occupancy) return;
    size_t standing = 0;
    for (int32_t i = 0; i < unitGridCount; ++i)
        for (const OccupancyNode* n = occupancy[i]; n; n = n->next)
            ++standing;
    // Only the shortfall is reserved: 40 occupants with 25 nodes standing reserves 15.
    if (occupants > standing) SpareNodes<OccupancyNode>::Reserve(occupants - standing);
}

void BattleMap::RemoveObjectAt(int32_t x, int32_t y, uintptr_t id) {
    if (!occupancy || !InUnitGrid(x, y)) return;
    // Only the first match is unlinked, which is enough because AddObjectAt keeps ids unique per
    // cell.
    for (OccupancyNode** link = &occupancy[UnitCellIndex(x, y)]; *link; link = &(*link)->next) {
        OccupancyNode* n = *link;
        if (n->id != id) continue;
        *link = n->next;
        // A cursor on the removed node is cleared, so the ongoing walk ends with 0 instead of
        // reading freed memory.
        if (occupancyCursor == n) occupancyCursor = nullptr;
        delete n;
        return;
    }
}

void BattleMap::RemoveObjectEverywhere(uintptr_t id) {
    if (!occupancy) return;
    // Visits every unit cell, so each call costs unitGridWidth * unitGridRows chain walks.
    for (int32_t y = 0; y < unitGridRows; ++y)
        for (int32_t x = 0; x < unitGridWidth; ++x)
            RemoveObjectAt(x, y, id);
}

uintptr_t BattleMap::FirstObjectAt(int32_t x, int32_t y) {
    // The cursor resets even when the cell is refused. A view narrower than the grid hides the
    // cells outside it, and an id of 0 reads as the end.
    occupancyCursor = nullptr;
    if (!occupancy || x < occupancyView.left || y < occupancyView.top || x >= occupancyView.right ||
        y >= occupancyView.bottom || !InUnitGrid(x, y))
        return 0;
    occupancyCursor = occupancy[UnitCellIndex(x, y)];
    return occupancyCursor ? occupancyCursor->id : 0;
}

uintptr_t BattleMap::NextObjectAt() {
    if (!occupancyCursor) return 0;
    occupancyCursor = occupancyCursor->next;
    return occupancyCursor ? occupancyCursor->id : 0;
}

MapObject* BattleMap::GetCellObject(int32_t x, int32_t y) const {
    return cellObjects && InUnitGrid(x, y) ? cellObjects[UnitCellIndex(x, y)] : nullptr;
}

void BattleMap::ClearCellObject(int32_t x, int32_t y) {
    if (cellObjects && InUnitGrid(x, y)) cellObjects[UnitCellIndex(x, y)] = nullptr;
}

void BattleMap::SetCellObject(int32_t x, int32_t y, MapObject* object) {
    // Cells come from peers and files too: one off the grid is dropped.
    if (cellObjects && InUnitGrid(x, y)) cellObjects[UnitCellIndex(x, y)] = object;
}

bool BattleMap::IsUnitCellFree(int32_t x, int32_t y) const {
    // Row 0 and column 0 are never free. Otherwise a cell is free when it has no cell object and
    // its terrain cell at row 2*y exists and does not block.
    if (x < 1 || y < 1 || x >= unitGridWidth || y >= unitGridRows) return false;
    if (GetCellObject(x, y)) return false;
    const MapCell* c = CellAt(x, 2 * y);
    return c && !c->Blocks();
}

bool BattleMap::FindFreeNeighbour(int32_t x, int32_t y) {
    // The eight neighbours are tried row by row from the upper left. The last one tried stays in
    // lastNeighbourX/Y, so a failure leaves (x+1, y+1) there.
    static constexpr int8_t kOrder[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                            {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    for (const auto& d : kOrder) {
        lastNeighbourX = x + d[0];
        lastNeighbourY = y + d[1];
        if (IsUnitCellFree(lastNeighbourX, lastNeighbourY)) return true;
    }
    return false;
}

Kingdom* BattleMap::FindKingdom(int32_t id) const {
    if (!stageSet || !stageSet->kingdoms) return nullptr;
    LinkList& list = *stageSet->kingdoms;
    // The walk uses the list's own First/Next cursor and leaves it moved; a caller walking the
    // kingdoms must restore its place.
    for (uintptr_t v = list.First(); v != 0; v = list.Next()) {
        auto* k = reinterpret_cast<Kingdom*>(v);
        if (k->nationIndex == id) return k;
    }
    return nullptr;
}
