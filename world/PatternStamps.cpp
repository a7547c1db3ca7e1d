/*
 * Writes footprint patterns onto battle map cells. Each stamp walks a diamond of cells around (x,
 * y) with WalkDiamond. It takes per-cell tiles and obstacle masks by the walk position, and
 * outline overlays in walk order, then queues a redraw for cells in view. One running index
 * consumes the outline list, advancing only for on-map cells at a row end of the chosen half, so
 * StampPattern and ForEachPatternOverlay pair each entry with the same cell. An entry missing from
 * a pattern's list writes nothing to its cell.
 */
#include "Program/GameController.h"
#include "world/BattleMap.h"
#include "world/DiamondWalk.h"
#include "world/FootprintPattern.h"

namespace {

// The first and last cell of a row; a one-cell row counts once.
bool IsRowEnd(int32_t length, int32_t k) {
    // With length 1 both tests hold at k 0, so the lone cell is one end, not two; a row of 4 has
    // its ends at k 0 and 3.
    return k == 0 || k == length - 1;
}

// Only row ends from row n − 1 on count; with n 3, rows 0 and 1 never take an outline entry.
bool InLowerOutline(int32_t n, int32_t row, int32_t length, int32_t k) {
    return row >= n - 1 && IsRowEnd(length, k);
}

// Row ends of the rows before n, so row n − 1 is the one row that both this and InLowerOutline
// count.
bool InUpperOutline(int32_t n, int32_t row, int32_t length, int32_t k) {
    return row < n && IsRowEnd(length, k);
}

// Cells inside the controller's view rectangle, edges included, are queued; with no controller
// nothing is. The entry copies the cell's tiles, so callers queue only after writing the cell.
void QueueRedraw(int32_t x, int32_t y, const MapCell& cell) {
    GameController* c = TheGameController;
    if (!c || x < c->viewLeft || x > c->viewRight || y < c->viewTop || y > c->viewBottom) return;
    c->tileRedraws.push_back({x, y, cell.groundTile, cell.layerTile, 0});
}

// Array entries past what the file gave are taken as absent.
template <typename T>
const T* Entry(const std::vector<T>& v, size_t i) {
    return i < v.size() ? &v[i] : nullptr;
}

} // namespace

// An odd n raises the building: cell tiles by walk position and overlays on the upper outline. An
// even n tears it down, clearing each layer tile and putting the pattern's overlays on the lower
// outline. Either way each on-map cell first loses its overlay, so cells without an outline entry
// end up bare.
void BattleMap::StampBuildingPattern(int32_t x, int32_t y, int32_t n) {
    const FootprintPattern* p = PatternAt(Footprints().building, n);
    if (!p) return;
    const int32_t size = p->width;
    const bool build = (n & 1) != 0;
    size_t nextOutline = 0;
    WalkDiamond(x, y, size, [&](int32_t cx, int32_t cy, int32_t pos, int32_t row, int32_t length, int32_t k) {
        MapCell* cell = CellAt(cx, cy);
        if (!cell) return;
        cell->overlayTile = MapCell::kNoTile;
        if (build) {
            if (const uint16_t* t = Entry(p->cellTiles, size_t(pos))) cell->layerTile = *t;
            if (InUpperOutline(size, row, length, k))
                if (const uint16_t* o = Entry(p->outline, nextOutline++)) cell->overlayTile = *o;
        } else {
            cell->layerTile = MapCell::kNoTile;
            if (InLowerOutline(size, row, length, k))
                if (const uint16_t* o = Entry(p->outline, nextOutline++)) cell->overlayTile = *o;
        }
        // Every reached cell is redrawn, as each had at least its overlay changed.
        QueueRedraw(cx, cy, *cell);
    });
}

void BattleMap::StampConstructionPattern(int32_t x, int32_t y, int32_t n) {
    // n 0 lays the farm and −1 the field after it; a positive n stamps a construction site, and
    // anything below −1 clears that site.
    if (n == 0 || n == -1) {
        // The farm and the bare field after it.
        const FootprintPattern* p = PatternAt(Footprints().farm, n == 0 ? 0 : 1);
        if (!p) return;
        WalkDiamond(x, y, p->width, [&](int32_t cx, int32_t cy, int32_t pos, int32_t, int32_t, int32_t) {
            MapCell* cell = CellAt(cx, cy);
            if (!cell) return;
            // Farm cells are made passable; only cells given a tile are redrawn.
            cell->obstacle = 0;
            if (const uint16_t* t = Entry(p->cellTiles, size_t(pos))) {
                cell->layerTile = *t;
                QueueRedraw(cx, cy, *cell);
            }
        });
        return;
    }
    if (n > 0) {
        const FootprintPattern* p = PatternAt(Footprints().construction, n);
        if (!p) return;
        size_t nextOutline = 0;
        // The site is walked two rows below (x, y), unlike the building stamp; its cells become
        // obstacles and no redraw is queued for them.
        WalkDiamond(x, y + 2, p->width,
                    [&](int32_t cx, int32_t cy, int32_t, int32_t row, int32_t length, int32_t k) {
                        MapCell* cell = CellAt(cx, cy);
                        if (!cell) return;
                        cell->obstacle = 1;
                        if (InLowerOutline(p->width, row, length, k))
                            if (const uint16_t* o = Entry(p->outline, nextOutline++)) cell->overlayTile = *o;
                    });
        return;
    }
    // The cleared site is a fixed 4-wide diamond at the same two-row shift: obstacles lifted,
    // lower outline overlays removed, layer tiles kept.
    constexpr int32_t kClearedSize = 4;
    WalkDiamond(x, y + 2, kClearedSize,
                [&](int32_t cx, int32_t cy, int32_t, int32_t row, int32_t length, int32_t k) {
                    MapCell* cell = CellAt(cx, cy);
                    if (!cell) return;
                    cell->obstacle = 0;
                    if (InLowerOutline(kClearedSize, row, length, k)) cell->overlayTile = MapCell::kNoTile;
                });
}

void BattleMap::StampArrowTowerPattern(int32_t x, int32_t y, int32_t kind, uint8_t owner) {
    const FootprintPattern* p = PatternAt(Footprints().arrowTower, kind);
    if (!p) {
        // No pattern gives no size either: the cleared site of a construction.
        constexpr int32_t kClearedSize = 4;
        // Unlike StampConstructionPattern's cleared site, this one is walked at (x, y) itself and
        // also records the owner on every cell.
        WalkDiamond(x, y, kClearedSize,
                    [&](int32_t cx, int32_t cy, int32_t, int32_t row, int32_t length, int32_t k) {
                        MapCell* cell = CellAt(cx, cy);
                        if (!cell) return;
                        cell->obstacle = 0;
                        cell->ownerMark = owner;
                        if (InLowerOutline(kClearedSize, row, length, k))
                            cell->overlayTile = MapCell::kNoTile;
                    });
        return;
    }
    size_t nextOutline = 0;
    // A tower changes ownership marks, overlays and given tiles, but leaves obstacles as they are.
    WalkDiamond(x, y, p->width,
                [&](int32_t cx, int32_t cy, int32_t pos, int32_t row, int32_t length, int32_t k) {
                    MapCell* cell = CellAt(cx, cy);
                    if (!cell) return;
                    cell->ownerMark = owner;
                    if (InLowerOutline(p->width, row, length, k))
                        if (const uint16_t* o = Entry(p->outline, nextOutline++)) cell->overlayTile = *o;
                    // The tower files carry no tiles; a table that does has them written.
                    if (const uint16_t* t = Entry(p->cellTiles, size_t(pos))) {
                        cell->layerTile = *t;
                        QueueRedraw(cx, cy, *cell);
                    }
                });
}

void BattleMap::StampPattern(int32_t x, int32_t y, const FootprintPattern* p) {
    if (!p) return;
    size_t nextOutline = 0;
    WalkDiamond(x, y, p->width,
                [&](int32_t cx, int32_t cy, int32_t pos, int32_t row, int32_t length, int32_t k) {
                    MapCell* cell = CellAt(cx, cy);
                    if (!cell) return;
                    // A pattern without an outline leaves overlays untouched.
                    if (!p->outline.empty() && InLowerOutline(p->width, row, length, k))
                        if (const uint16_t* o = Entry(p->outline, nextOutline++)) cell->overlayTile = *o;
                    if (const uint16_t* t = Entry(p->cellTiles, size_t(pos))) {
                        cell->layerTile = *t;
                        QueueRedraw(cx, cy, *cell);
                    }
                    // The mask sets obstacle by walk position; positions past the mask keep their
                    // obstacle.
                    if (const uint8_t* m = Entry(p->mask, size_t(pos))) cell->obstacle = *m;
                });
}

void BattleMap::ForEachPatternOverlay(int32_t x, int32_t y, const FootprintPattern* p,
                                      const std::function<void(const MapCell&, uint16_t)>& visit) const {
    // Nothing is visited for a pattern without an outline.
    if (!p || p->outline.empty()) return;
    size_t nextOutline = 0;
    WalkDiamond(x, y, p->width, [&](int32_t cx, int32_t cy, int32_t, int32_t row, int32_t length, int32_t k) {
        const MapCell* cell = CellAt(cx, cy);
        // The running index skips off-map cells just as StampPattern does, so visit receives the
        // overlay StampPattern would write to that cell.
        if (!cell || !InLowerOutline(p->width, row, length, k)) return;
        if (const uint16_t* o = Entry(p->outline, nextOutline++)) visit(*cell, *o);
    });
}
