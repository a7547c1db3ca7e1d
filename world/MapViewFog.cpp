/*
 * Builds terrain pixels for the view's ring surface and fits the minimap to the loaded map. Single
 * cells are composed into the ring's 40 x 20 tile buffer; RefreshFog recomposes each fog-marked
 * cell of the view the same way and stamps it into a locked ring area at the ring's scroll
 * position, reading the view origin. FitMinimap also writes the map's valid and occupancy bounds.
 */
#include "world/MapView.h"

#include "world/BattleMap.h"
#include "world/TileRenderer.h"

#include <algorithm>

void MapView::ComposeTile(const MapCell* cell) {
    if (cell) ::ComposeTile(*cell, ring.TileBuffer());
}

// The first argument is not read, and the result is true whether anything was composed or not,
// even with no cell or no battle map.
bool MapView::ComposeShadedTile(int32_t, int32_t x, int32_t y, const MapCell* cell) {
    if (cell && TheBattleMap) ::ComposeShadedTile(*TheBattleMap, x, y, *cell, ring.TileBuffer());
    return true;
}

void MapView::RefreshFog(const PixelArea& area) {
    BattleMap& map = *TheBattleMap;
    const uint16_t* tile = ring.TileBuffer();
    for (int32_t r = 0; r <= kViewRows; ++r) {
        const int32_t y = viewY + r;
        for (int32_t c = 0; c <= kViewColumns; ++c) {
            const int32_t x = viewX + c;
            MapCell* cell = map.CellAt(x, y);
            if (!cell || cell->sightCount == 0 || cell->seen == 0) continue;
            // The mark is cleared as soon as it is read, so each mark redraws its cell once; a
            // mark above 3 is cleared without any drawing.
            const uint8_t mark = cell->seen;
            cell->seen = 0;
            if (mark > 3) continue;
            ring.ComposeCell(map, x, y, cell);
            // Even rows sit 20 pixels to the left, and row 0 starts 10 pixels above the area.
            // Example: column 0 of even row 0 gives left -20, top -10, so only the lower-right
            // quarter lands.
            const int32_t left = c * 40 - ((y & 1) ? 0 : 20);
            const int32_t top = r * 10 - 10;
            // The tile goes out as four 20 x 10 quarters, each clipped and wrapped as a whole by
            // its top-left corner, then offset by the ring's column (40 pixels each) and row (20
            // pixels each).
            for (int q = 0; q < 4; ++q) {
                const int32_t fromX = (q & 1) * 20, fromY = (q >> 1) * 10;
                const int32_t qx = left + fromX, qy = top + fromY;
                if (qx < 0 || qy < 0 || qx >= TerrainRing::kWidth || qy >= TerrainRing::kHeight) continue;
                int32_t rx = qx + ring.ringColumn * 40, ry = qy + ring.ringRow * 20;
                if (rx >= TerrainRing::kWidth) rx -= TerrainRing::kWidth;
                if (ry >= TerrainRing::kHeight) ry -= TerrainRing::kHeight;
                // Tile pixels of 0 are left out, so the ground already in the ring shows through
                // them.
                for (int line = 0; line < 10; ++line) {
                    const uint16_t* in = tile + (fromY + line) * 40 + fromX;
                    uint16_t* out = area.pixels + (ry + line) * area.pitch + rx;
                    for (int i = 0; i < 20; ++i)
                        if (in[i] != 0) out[i] = in[i];
                }
            }
        }
    }
}

void MapView::FitMinimap() {
    const int32_t w = mapWidth, h = mapHeight;
    if (BattleMap* map = TheBattleMap) {
        // The grid's own size stays with the grid it was loaded with.
        if (!map->HasCells()) {
            map->width = w;
            map->rows = h;
        }
        // The occupancy view counts rows in halves, so its top is scrollMinY / 2 and its height h
        // / 2.
        map->validBounds = {0, 0, w, h};
        map->occupancyView = {scrollMinX, scrollMinY / 2, w, h / 2};
    }
    minimapLeft = 0;
    minimapTop = 0;
    minimapRight = 160;
    minimapBottom = 120;
    // Three rows count as one column in this test. Example: w 100, h 600 gives inner 80 and x
    // 40..120; w 200, h 300 gives inner height 60 and y 30..90.
    if (w > 0 && h >= 3 * w) {
        const int32_t inner = w * 160 / std::max(1, h / 3);
        minimapLeft = (160 - inner) / 2;
        minimapRight = minimapLeft + inner;
    } else if (w > 0) {
        const int32_t inner = h * 120 / (3 * w);
        minimapTop = (120 - inner) / 2;
        minimapBottom = minimapTop + inner;
    }
    minimapWidth = minimapRight - minimapLeft;
    minimapHeight = minimapBottom - minimapTop;
    // A map smaller than one block (20 columns, 60 rows) counts as one.
    minimapBlockX = minimapWidth / std::max(1, w / 20);
    minimapBlockY = minimapHeight / std::max(1, h / 60);
    minimapWordA = 24;
    minimapWordB = 30;
}
