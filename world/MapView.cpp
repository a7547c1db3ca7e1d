/*
 * Scrolls and draws the battle map's terrain through a ring surface: an off-screen surface of
 * bands 20 pixels high, each covering two map rows, and columns 40 pixels wide. Its wrap point
 * (ringColumn, ringRow) moves as the view scrolls, so only the newly exposed band or column is
 * rendered. Redraw fills every band from the view origin, the Scroll methods move the origin by
 * one column or two rows, and DrawTerrain patches fog and queued tile redraws into the ring before
 * copying it to the back surface in four pieces around the wrap point. The view also clamps scroll
 * bounds to the battle map, turns pixel positions into staggered cell coordinates and handles
 * presses on its panel.
 */
#include "world/MapView.h"

#include "Program/BannerWindow.h"
#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "engine/AniFrame.h"
#include "engine/DisplayDevice.h"
#include "engine/KeyedTable37.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "gui/RootWidget.h"
#include "platform/Surface.h"
#include "windows/main/SidePanelLock.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win99Window.h"
#include "world/BattleMap.h"
#include "world/MapFiles.h"
#include "world/SurfaceLock.h"

#include <algorithm>

int32_t viewJumpRequest = 0;

namespace {

// x / d >= t, taking x / 0 as infinite (and 0 / 0 as no number, which compares false).
bool RatioAtLeast(float x, float d, float t) {
    return d == 0.0f ? x > 0.0f : x / d >= t;
}
bool RatioBelow(float x, float d, float t) {
    // A zero divisor counts as an infinite ratio, which is never below t.
    return d == 0.0f ? false : x / d < t;
}

} // namespace

MapView::MapView() {
    // Work surfaces come first, so RingSurface can find the store's wide surface; only when there
    // is none does the view make its own.
    if (TheResourceStore) TheResourceStore->CreateWorkSurfaces();
    if (!RingSurface()) ownRing_ = CreateOffscreenSurface(TerrainRing::kWidth, TerrainRing::kHeight);
    if (TheRootWidget) {
        panel = new GuiPanel(new Rect(0, 0, 800, 560), TheRootWidget, this, 1, 0, 0);
        viewWidget = panel;
    }
    // The destructor clears this hook only if it still points here.
    KeyedTable37::RedrawHook = &MapView::LockUnlockBackSurface;
}

MapView::~MapView() {
    if (TheGameController) {
        // Pending tile redraws are dropped with the view.
        TheGameController->mapLock = 0;
        FreeTileRedraws();
    }
    if (KeyedTable37::RedrawHook == &MapView::LockUnlockBackSurface) KeyedTable37::RedrawHook = nullptr;
    if (panel) {
        // Deleted without Close: the panel leaves the widget tree with the view.
        panel->Close(0);
        delete panel;
        panel = nullptr;
    }
    // Only a ring this view created is released; the store's shared surface is left alone.
    if (ownRing_) ownRing_->Release();
    FreeAniFrame(constructImage);
    constructImage = nullptr;
}

void MapView::OnControlPress(Widget*, Point* point) {
    if (!panel) return;
    // A closable banner is closed only after it has been up for more than two ticks.
    if (TheBanner && TheBanner->closable && BannerTicks > 2) {
        TheBanner->Close(1);
        TheBanner = nullptr;
    }
    if (GameController* c = TheGameController) {
        c->leftHeld = 1;
        if (point) {
            c->dragStartX = point->x;
            c->dragStartY = point->y;
        }
    }
}

void MapView::OnControlRightPress(Widget* control, Point* point) {
    // Only presses on the view's own panel count. A pending command is cancelled first; a building
    // being placed is then cancelled and the press ends there, with no order issued.
    if (!panel || control != panel) return;
    if (commandMode != 0) {
        commandMode = 0;
        if (TheMouseCursor) TheMouseCursor->SetShapeChecked(1);
        EnableSidePanelButtons();
    }
    if (placingBuilding) {
        if (TheMouseCursor) TheMouseCursor->ReleaseCapture();
        placingBuilding = 0;
        if (TheMouseCursor) TheMouseCursor->SetShapeChecked(1);
        return;
    }
    GameController* c = TheGameController;
    if (!c) return;
    c->rightHeld = 1;
    // With editor keys on, the right button is only marked held; otherwise any drag is dropped and
    // an order goes to the pressed point.
    if (!(TheScreenSettings && TheScreenSettings->editorKeys)) {
        c->dragging = 0;
        c->leftHeld = 0;
        if (point) IssueRightClickOrder(point->x, point->y);
    }
}

void MapView::OnControlRightClick(Widget*, Point*) {
    // While the unit panel's skills or belt page is open the held right button stays held.
    const Win05Window* units = TheWin99 ? TheWin99->GetPanel() : nullptr;
    if (units && (units->subPage == 1 || units->subPage == 2)) return;
    if (TheGameController) TheGameController->rightHeld = 0;
}

int MapView::Close(int result) {
    GuiPanel* p = panel;
    // Cleared before closing, so the destructor does not close the panel a second time.
    panel = nullptr;
    viewWidget = nullptr;
    return CloseWindowAndPanel(p, result);
}

platform::Surface* MapView::RingSurface() const {
    if (ownRing_) return ownRing_;
    return TheResourceStore ? TheResourceStore->wideWorkSurface : nullptr;
}

void MapView::SetMapSize(int32_t width, int32_t rows, const MinimapRect& minimap) {
    mapWidth = width;
    mapHeight = rows;
    cellCount = width * rows;
    minimapLeft = minimap.left;
    minimapTop = minimap.top;
    minimapRight = minimap.right;
    minimapBottom = minimap.bottom;
}

void MapView::SetView(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    // Bounds may come from an event script: they never reach past the map.
    const int32_t w = TheBattleMap ? TheBattleMap->width : mapWidth;
    const int32_t r = TheBattleMap ? TheBattleMap->rows : mapHeight;
    // std::max(0, w) keeps each upper bound at or above the lower one, as std::clamp requires. On
    // a 100-wide map, minX -5 and maxX 150 give 0 and 100, and a maxX below minX is raised to it.
    scrollMinX = std::clamp(minX, 0, std::max(0, w));
    scrollMinY = std::clamp(minY, 0, std::max(0, r));
    scrollMaxX = std::clamp(maxX, scrollMinX, std::max(0, w));
    scrollMaxY = std::clamp(maxY, scrollMinY, std::max(0, r));
    if (!TheBattleMap) return;
    BattleMap& map = *TheBattleMap;
    map.validBounds = {scrollMinX, scrollMinY, scrollMaxX, scrollMaxY};
    // Unit cells span two map rows, so the occupancy and object views halve the rows; the object
    // view follows the view origin, not the scroll bounds.
    map.occupancyView = {scrollMinX, scrollMinY / 2, scrollMaxX, scrollMaxY / 2};
    map.objectView = {viewX, viewY / 2, viewX + kViewColumns, viewY / 2 + kViewRows / 2};
}

void MapView::SetViewOrigin(int32_t x, int32_t y) {
    viewX = x;
    // The origin row is kept even so that bands of two rows stay aligned: y = 7 becomes 6.
    viewY = y & ~1;
}

const MapCell* MapView::GetCell(int32_t x, int32_t y) const {
    // Without a battle map every position reads as the border cell.
    if (!TheBattleMap) return &kBorderCell;
    return TheBattleMap->ReadCell(x, y, {scrollMinX, scrollMinY, scrollMaxX, scrollMaxY});
}

void MapView::PixelToCell(int32_t px, int32_t py, int32_t h, int32_t& x, int32_t& y) {
    // h is the cell height and 2h the cell width. The point is first placed by whole cells, then
    // its place within an h-square decides, by slopes of 0.5, whether it lies in a neighbouring
    // diamond. Trace h = 20, px 5, py 18: offX 0, offY 1; fy 18 is past half and (18 - 10) / 5 =
    // 1.6 >= 0.5, so dy = 1; offY 1 is odd, so offX stays 0 and the cell is (viewX, viewY + 2).
    if (h <= 0) h = 20;
    int32_t offX = px / (2 * h);
    int32_t offY = (py / h) * 2 + (h == 20 ? 1 : 0);
    const float fx = float(px % h);
    const float fy = float(py % h);
    const float half = float(h) / 2.0f;
    int dy = 0, dx = 0;
    if ((px / h) % 2 == 0) {
        if (fy >= half && RatioAtLeast(fy - half, fx, 0.5f))
            dy = 1, dx = -1;
        else if (fy < half && RatioAtLeast(half - fy, fx, 0.5f))
            dy = -1, dx = -1;
    } else {
        if (fy < half && RatioBelow(fy, fx, 0.5f))
            dy = -1, dx = 1;
        else if (fy >= half && RatioBelow(float(h) - fy, fx, 0.5f))
            dy = 1, dx = 1;
    }
    // Odd rows sit half a cell right, so a step left changes the column only from an even row and
    // a step right only from an odd one.
    if (dx < 0 && offY % 2 == 0) --offX;
    if (dx > 0 && offY % 2 != 0) ++offX;
    offY += dy;
    cellOffsetX = offX;
    cellOffsetY = offY;
    x = viewX + offX;
    y = viewY + offY;
}

bool MapView::LockRing(PixelArea& area) {
    platform::Surface* s = RingSurface();
    platform::DDSURFACEDESC2 desc;
    if (!LockMapSurface(s, desc)) return false;
    area.pixels = static_cast<uint16_t*>(desc.lpSurface);
    // The pitch is in bytes and the pixels are 16-bit, hence the halving.
    area.pitch = desc.lPitch / 2;
    area.width = int32_t(desc.dwWidth);
    area.height = int32_t(desc.dwHeight);
    // A surface smaller than the ring is unlocked here, so callers unlock only after a true
    // return.
    if (area.width < TerrainRing::kWidth || area.height < TerrainRing::kHeight) {
        s->Unlock(nullptr);
        return false;
    }
    return true;
}

void MapView::UnlockRing() {
    if (platform::Surface* s = RingSurface()) s->Unlock(nullptr);
}

void MapView::StoreViewBounds() {
    if (GameController* c = TheGameController) {
        c->viewLeft = viewX;
        c->viewTop = viewY;
        c->viewRight = viewX + kViewColumns;
        c->viewBottom = viewY + kViewRows;
    }
}

void MapView::Redraw() {
    if (!TheBattleMap || !TheBattleMap->HasCells()) return;
    // With the wrap point at zero, band k lands in ring row k; after the loop it is reset again,
    // since the ring now starts at its top.
    ring.ringColumn = 0;
    ring.ringRow = 0;
    PixelArea area;
    if (LockRing(area)) {
        for (int k = 0; k < TerrainRing::kBands; ++k) {
            ring.RenderBand(*TheBattleMap, viewX, viewY + 2 * k);
            ring.CommitBand(area);
            ++ring.ringRow;
        }
        UnlockRing();
    }
    ring.ringColumn = 0;
    ring.ringRow = 0;
    StoreViewBounds();
}

void MapView::ScrollUp() {
    if (!TheBattleMap || scrollMinY >= viewY) return;
    viewY -= 2;
    ring.RenderBand(*TheBattleMap, viewX, viewY);
    // The new top band takes the slot before the old top, which held the bottom band that has just
    // scrolled out; so the slot moves before the commit.
    ring.ringRow = ring.ringRow == 0 ? TerrainRing::kBands - 1 : ring.ringRow - 1;
    PixelArea area;
    if (LockRing(area)) {
        ring.CommitBand(area);
        UnlockRing();
    }
}

void MapView::ScrollDown() {
    if (!TheBattleMap || viewY + kViewRows >= scrollMaxY) return;
    viewY += 2;
    // The new bottom band is committed into the current top slot, which has scrolled out; only
    // then does the wrap point move down.
    ring.RenderBand(*TheBattleMap, viewX, viewY - 2 + kViewRows);
    PixelArea area;
    if (LockRing(area)) {
        ring.CommitBand(area);
        UnlockRing();
    }
    ring.ringRow = ring.ringRow == TerrainRing::kBands - 1 ? 0 : ring.ringRow + 1;
}

void MapView::ScrollLeft() {
    // Below the bound too the view stops: an origin from a file never scrolls on for ever.
    if (!TheBattleMap || viewX <= scrollMinX) return;
    --viewX;
    ring.RenderColumn(*TheBattleMap, viewX, viewY);
    ring.ringColumn = ring.ringColumn == 0 ? TerrainRing::kColumns - 1 : ring.ringColumn - 1;
    PixelArea area;
    if (LockRing(area)) {
        ring.CommitColumn(area);
        UnlockRing();
    }
}

void MapView::ScrollRight() {
    if (!TheBattleMap || viewX >= scrollMaxX - 21) return;
    ++viewX;
    ring.RenderColumn(*TheBattleMap, viewX - 1 + kViewColumns, viewY);
    PixelArea area;
    if (LockRing(area)) {
        ring.CommitColumn(area);
        UnlockRing();
    }
    ring.ringColumn = ring.ringColumn == TerrainRing::kColumns - 1 ? 0 : ring.ringColumn + 1;
}

void MapView::ScrollUpLeft() {
    // Each half checks its own bound, so at a top or bottom edge a diagonal scroll still moves
    // sideways.
    ScrollUp();
    ScrollLeft();
}

void MapView::ScrollUpRight() {
    ScrollUp();
    ScrollRight();
}

void MapView::ScrollDownLeft() {
    ScrollDown();
    ScrollLeft();
}

void MapView::ScrollDownRight() {
    ScrollDown();
    ScrollRight();
}

void MapView::PatchRedraws(const PixelArea& area) {
    // The caller has already checked that the game controller exists.
    GameController& c = *TheGameController;
    for (const TileRedraw& r : c.tileRedraws) {
        const bool odd = (r.y & 1) != 0;
        if (r.x < viewX || r.y < viewY) continue;
        // Even rows let a record one column or row past the view through; odd rows stop at it.
        // Skipped records are still cleared with the rest below.
        if (odd ? (r.x >= viewX + kViewColumns || r.y >= viewY + kViewRows)
                : (r.x > viewX + kViewColumns || r.y > viewY + kViewRows))
            continue;
        // The record's tiles, with the sight of the cell as it stands.
        const MapCell* stored = TheBattleMap->CellAt(r.x, r.y);
        MapCell cell = stored ? *stored : MapCell{};
        cell.groundTile = r.groundTile;
        cell.layerTile = r.layerTile;
        ring.PatchCell(area, *TheBattleMap, stored ? &cell : nullptr, viewX, viewY, r.x, r.y);
    }
    FreeTileRedraws();
}

void MapView::FreeTileRedraws() {
    if (TheGameController) TheGameController->tileRedraws.clear();
}

void MapView::CopyRingToBack() {
    platform::Surface* back = GetBackSurface();
    platform::Surface* src = RingSurface();
    if (!back || !src) return;
    // Example: ringColumn 2 gives cx 80; ring columns from x 80 onward go to screen x 0, and
    // columns 0..80 go to kWidth - 80.
    const int32_t splitX = TerrainRing::kWidth - ring.ringColumn * 40;
    const int32_t splitY = TerrainRing::kHeight - ring.ringRow * 20;
    const int32_t cx = ring.ringColumn * 40, cy = ring.ringRow * 20;
    // Ring pieces: right-lower, left-lower, right-upper, left-upper of the wrap point.
    const struct {
        platform::RECT src;
        int32_t x, y;
    } pieces[4] = {
        {{cx, cy, TerrainRing::kWidth, TerrainRing::kHeight}, 0, 0},
        {{0, cy, cx, TerrainRing::kHeight}, splitX, 0},
        {{cx, 0, TerrainRing::kWidth, cy}, 0, splitY},
        {{0, 0, cx, cy}, splitX, splitY},
    };
    for (const auto& p : pieces) {
        // At a zero wrap point the pieces taken from left of or above it are empty and are
        // skipped.
        if (p.src.right <= p.src.left || p.src.bottom <= p.src.top) continue;
        back->BltFast(p.x, p.y, src, &p.src, platform::DDBLTFAST_NOCOLORKEY | platform::DDBLTFAST_WAIT);
    }
}

void MapView::DrawTerrain() {
    GameController* c = TheGameController;
    if (!c || !TheBattleMap || !TheBattleMap->HasCells()) return;
    if (c->selectionActive && (!c->selection || c->selection->GetCount() == 0)) c->selectionActive = 0;
    PixelArea area;
    if (LockRing(area)) {
        // Fog is refreshed before the tile patches, so the patches draw over it.
        if (!c->fogRefreshOff) RefreshFog(area);
        PatchRedraws(area);
        UnlockRing();
    } else {
        // Records not drawn this frame would be drawn at a stale place later.
        FreeTileRedraws();
    }
    CopyRingToBack();
    StoreViewBounds();
}

void MapView::LockUnlockBackSurface() {
    platform::Surface* back = GetBackSurface();
    platform::DDSURFACEDESC2 desc;
    // Locks the back surface and unlocks it at once, drawing nothing.
    if (LockMapSurface(back, desc)) back->Unlock(nullptr);
}

void MapView::FreeMapCells() {
    if (TheBattleMap) TheBattleMap->FreeCells();
}
