/*
 * Edits the battle map through a tool view that holds a grid copied from the map's ground, layer
 * and overlay tiles. OpenToolView builds that grid and points the game controller's editingMap at
 * it. FillMapRandom and Command rewrite the grid, and ResizeBattleMap writes it back into the
 * battle map, replacing the cell array when the size changed. OnKey pages the view across the
 * grid, and the minimap frame fits the map's proportions into a 160 × 120 box. A foundation table
 * groups the ground tiles into sets of nine variants for random fills.
 */
#include "records/StageEditor.h"

#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"
#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "platform/CRand.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "records/EditorKeyTarget.h"
#include "records/Kingdom.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"

#include <algorithm>

StageEditor* TheStageEditor = nullptr;

namespace {

// Whether the page move in the key's direction would leave the map.
bool AtEdge(int key, int32_t x, int32_t y, int32_t w, int32_t h) {
    // lastX and lastY are the left column and top row of the final page. The keys are the Windows
    // virtual-key codes for Page Up, Page Down, End, Home and the four arrows. A diagonal key is
    // at the edge only when both of its directions are blocked, and any other key counts as being
    // at the edge.
    const int32_t lastX = w - StageEditor::kPageColumns, lastY = h - StageEditor::kPageRows;
    switch (key) {
    case 0x21: // Page Up: up and right
        return y == 0 && x >= lastX;
    case 0x22: // Page Down: down and right
        return !(x < lastX || y < lastY);
    case 0x23: // End: down and left
        return x == 0 && y >= lastY;
    case 0x24: // Home: up and left
        return x == 0 && y == 0;
    case 0x25:
        return x == 0;
    case 0x26:
        return y == 0;
    case 0x27:
        return x == lastX;
    case 0x28:
        return y == lastY;
    default:
        return true;
    }
}

// Indexed by key - 0x21, so only keys 0x21 to 0x28 are valid. Page Down (0x22) gives index 1,
// which is one page right and one page down; Left (0x25) gives index 4, which is one page left.
void PageOf(int key, int32_t& dx, int32_t& dy) {
    static constexpr int32_t kColumns[8] = {1, 1, -1, -1, -1, 0, 1, 0};
    static constexpr int32_t kRows[8] = {-1, 1, 1, -1, 0, -1, 0, 1};
    dx = kColumns[key - 0x21] * StageEditor::kPageColumns;
    dy = kRows[key - 0x21] * StageEditor::kPageRows;
}

// A bank holds 10 groups of 10 sets, so 100 sets of nine tiles each.
constexpr int kSetsPerGroup = 10;
constexpr int kGroupsPerBank = 10;
// The plain ground a resized map starts from: tiles 90 to 98.
constexpr uint16_t kPlainGround = 90;

const char kEditorCaption[] = "VelmoraII";
const char kOnlyWhileEditing[] = // 僅能在編輯關卡模式執行
    "\xb6\xc8\xaf\xe0\xa6\x62\xbd\x73\xbf\xe8\xc3\xf6\xa5\x64\xbc\xd2\xa6\xa1\xb0\xf5\xa6\xe6";
const char kBackToEditing[] = // 請切回編輯關卡模式
    "\xbd\xd0\xa4\xc1\xa6\x5e\xbd\x73\xbf\xe8\xc3\xf6\xa5\x64\xbc\xd2\xa6\xa1";

// Rounds down to a multiple of 4: 183 gives 180.
int32_t ClearLowBits(int32_t v) {
    return v & ~3;
}

} // namespace

// Sets the ground tile, byte 10 and bytes 20 to 24 to fixed values; every other field keeps its
// default.
GeneratorCell NewEditorCell(uint16_t ground) {
    GeneratorCell cell;
    cell.ground = ground;
    cell.Byte(10) = 0;
    const uint8_t tail[5] = {0, 77, 255, 0, 0};
    for (int i = 0; i < 5; ++i)
        cell.Byte(20 + i) = tail[i];
    return cell;
}

// Each page is 20 columns wide and 60 rows high. Two by two pages give width 40 and height 120.
// Three wide by one high gives 60 × 60, so full is 180, h = 60 × 120 / 180 = 40 and the band spans
// rows 40 to 80. One wide by two high without wideFrame gives 20 × 120, so span is 40, w = 20 ×
// 160 / 40 = 80, and the band spans columns 40 to 120.
MapSizeFrame MapSizeFromPages(int32_t pagesWide, int32_t pagesHigh, bool wideFrame) {
    MapSizeFrame f;
    if (pagesWide == pagesHigh) {
        f.width = 20 * pagesWide;
        f.height = ClearLowBits(3 * f.width);
    } else if (pagesHigh < pagesWide) {
        f.width = 20 * pagesWide;
        f.height = ClearLowBits(60 * pagesHigh);
        const int32_t full = ClearLowBits(3 * f.width);
        const int32_t h = full != 0 ? f.height * 120 / full : 120;
        f.top = (120 - h) / 2;
        f.bottom = f.top + h;
    } else {
        f.height = ClearLowBits(60 * pagesHigh);
        f.width = 20 * pagesWide;
        const int32_t span = wideFrame ? 4 * f.height / 3 : f.height / 3;
        const int32_t w = span != 0 ? f.width * 160 / span : 160;
        f.left = (160 - w) / 2;
        f.right = f.left + w;
    }
    return f;
}

MapSizeFrame MinimapFrameOf(int32_t width, int32_t height) {
    MapSizeFrame f;
    f.width = width;
    f.height = height;
    // Returns the frame unchanged when the height is exactly three times the width, or when the
    // size is too small to divide.
    if (3 * width == height || width <= 0 || height < 3) return f;
    // Width 20 and height 120 give w = 20 × 160 / 40 = 80, so the frame spans columns 40 to 120.
    // Width 60 and height 60 take the other branch: h = 60 × 120 / 180 = 40, spanning rows 40 to
    // 80.
    if (3 * width < height) {
        const int32_t w = width * 160 / (height / 3);
        f.left = (160 - w) / 2;
        f.right = f.left + w;
    } else {
        const int32_t h = height * 120 / (3 * width);
        f.top = (120 - h) / 2;
        f.bottom = f.top + h;
    }
    return f;
}

StageEditor::~StageEditor() {
    // editingMap is cleared only when it points at this view's grid, and before DestroyDerived can
    // free that grid.
    if (TheGameController && toolView && TheGameController->editingMap == &toolView->grid)
        TheGameController->editingMap = nullptr;
    DestroyDerived();
}

// Returns 0 after a warning box when stage edit mode is off or the editor keys are off; otherwise
// closes every modeless dialog and returns 1.
int StageEditor::RunIfEditMode() {
    const char* refusal = nullptr;
    if (!TheScreenSettings || TheScreenSettings->stageEditMode == 0)
        refusal = kOnlyWhileEditing;
    else if (TheScreenSettings->editorKeys == 0)
        refusal = kBackToEditing;
    if (refusal) {
        platform::MessageBoxA(AppWindow.window, refusal, kEditorCaption, platform::MB_ICONEXCLAMATION);
        return 0;
    }
    CloseAllDialogs();
    return 1;
}

void StageEditor::CloseAllDialogs() {
    if (!WindowList) return;
    // A table dialog takes the dialogs opened from its rows with it, so the list is taken from
    // its head each time.
    for (uintptr_t v = WindowList->First(); v != 0; v = WindowList->First()) {
        WindowList->RemoveCurrent();
        auto* d = reinterpret_cast<ModelessDialog*>(v);
        // An open dialog is ended with IDCANCEL before its object is deleted.
        if (d->dialog) platform::EndDialog(d->dialog, platform::IDCANCEL);
        delete d;
    }
}

// Builds groundCount / 9 sets, capped at what the banks hold. Set s goes to bank s / 100 and group
// (s / 10) % 10 and gets tiles s × 9 to s × 9 + 8: set 123 lands in bank 1, group 2, with tiles
// 1107 to 1115. selectedTileSet is cleared because it pointed into the vectors being replaced.
void StageEditor::FillFoundationTable() {
    foundation.assign(kFoundationBanks, {});
    selectedTileSet = nullptr;
    const int32_t tiles = TheResourceStore ? TheResourceStore->groundCount : 0;
    const int32_t sets = std::min(tiles / 9, kFoundationBanks * kGroupsPerBank * kSetsPerGroup);
    for (int32_t s = 0; s < sets; ++s) {
        FoundationBank& bank = foundation[size_t(s / (kGroupsPerBank * kSetsPerGroup))];
        const size_t group = size_t(s / kSetsPerGroup % kGroupsPerBank);
        if (bank.groups.size() <= group) bank.groups.resize(group + 1);
        FoundationTileSet set;
        for (int i = 0; i < 9; ++i)
            set.variants[i] = uint16_t(s * 9 + i);
        bank.groups[group].tileSets.push_back(set);
    }
}

// Creates and owns the view on the first call. When the battle map has no cells, the grid becomes
// 0 × 0. The view returns to the top-left corner.
EditorKeyTarget* StageEditor::OpenToolView() {
    if (!toolView) {
        ownedToolView = std::make_unique<EditorKeyTarget>();
        toolView = ownedToolView.get();
    }
    EditorKeyTarget& v = *toolView;
    const BattleMap* map = TheBattleMap;
    const int32_t width = map && map->HasCells() ? map->width : 0;
    const int32_t height = map && map->HasCells() ? map->rows : 0;
    v.grid.width = width;
    v.grid.height = height;
    v.grid.cells.assign(size_t(width) * size_t(height), NewEditorCell(0));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const MapCell* c = map->CellAt(x, y);
            GeneratorCell& e = v.grid.At(x, y);
            e.ground = c->groundTile;
            e.layer = c->layerTile;
            e.overlay = c->overlayTile;
        }
    v.mapWidth = width;
    v.mapHeight = height;
    v.viewColumn = v.viewRow = 0;
    v.redraw = 1;
    SetMinimapFrame(MinimapFrameOf(width, height));
    if (foundation.empty()) FillFoundationTable();
    if (TheGameController) TheGameController->editingMap = &v.grid;
    return toolView;
}

void StageEditor::SetMinimapFrame(const MapSizeFrame& frame) {
    minimapLeft = frame.left;
    minimapRight = frame.right;
    minimapTop = frame.top;
    minimapBottom = frame.bottom;
    if (toolView) {
        // The tool view gets the frame's width and height, not its edges.
        toolView->minimapWidth = minimapRight - minimapLeft;
        toolView->minimapHeight = minimapBottom - minimapTop;
    }
}

// When the size matches, only the three tile fields are written back in place. Otherwise a new
// cell array is built in which each cell keeps the rest of its old data wherever CellAt returns an
// old cell. It then replaces the map's cells, and the valid bounds cover the whole grid.
void StageEditor::ResizeBattleMap() {
    BattleMap* map = TheBattleMap;
    if (!map || !toolView) return;
    const GeneratorGrid& g = toolView->grid;
    if (map->HasCells() && map->width == g.width && map->rows == g.height) {
        for (int32_t y = 0; y < g.height; ++y)
            for (int32_t x = 0; x < g.width; ++x) {
                MapCell* c = map->CellAt(x, y);
                c->groundTile = g.At(x, y).ground;
                c->layerTile = g.At(x, y).layer;
                c->overlayTile = g.At(x, y).overlay;
            }
        return;
    }
    auto cells = std::make_unique<MapCell[]>(size_t(g.width) * size_t(g.height));
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x) {
            MapCell& c = cells[size_t(y) * size_t(g.width) + size_t(x)];
            if (const MapCell* old = map->CellAt(x, y)) c = *old;
            c.groundTile = g.At(x, y).ground;
            c.layerTile = g.At(x, y).layer;
            c.overlayTile = g.At(x, y).overlay;
        }
    map->SetCells(std::move(cells), g.width, g.height);
    map->validBounds = {0, 0, g.width, g.height};
}

void StageEditor::FillMapRandom() {
    // Cleared first, so a failed index check leaves no tile set selected.
    selectedTileSet = nullptr;
    if (foundation.empty()) FillFoundationTable();
    if (foundationBank < 0 || foundationBank >= int32_t(foundation.size())) return;
    const FoundationBank& bank = foundation[size_t(foundationBank)];
    if (foundationGroup < 0 || foundationGroup >= int32_t(bank.groups.size())) return;
    const FoundationGroup& group = bank.groups[size_t(foundationGroup)];
    if (foundationIndex < 0 || foundationIndex >= int32_t(group.tileSets.size())) return;
    selectedTileSet = &group.tileSets[size_t(foundationIndex)];
    EditorKeyTarget* v = toolView ? toolView : OpenToolView();
    for (GeneratorCell& cell : v->grid.cells)
        cell.ground = selectedTileSet->variants[platform::rand() % 9];
    v->redraw = 1;
    ResizeBattleMap();
}

void StageEditor::Command() {
    // The source rectangle must be non-empty and have a non-zero end.
    if (sourceEndX == 0 || sourceEndY == 0 || sourceStartX >= sourceEndX || sourceStartY >= sourceEndY)
        return;
    const MapSizeFrame size = MapSizeFromPages(newWidth, newHeight);
    const int32_t width = size.width, height = size.height;
    // A typed size of nothing, below nothing or beyond memory makes no map.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxEditingCells) return;
    EditorKeyTarget* v = toolView ? toolView : OpenToolView();
    const GeneratorGrid& old = v->grid;

    GeneratorGrid grid;
    grid.width = width;
    grid.height = height;
    grid.cells.resize(size_t(width) * size_t(height));
    // The new map starts as plain ground, each cell taking a random tile from 90 to 98.
    for (GeneratorCell& cell : grid.cells)
        cell = NewEditorCell(uint16_t(kPlainGround + platform::rand() % 9));

    int32_t w = std::min(sourceEndX - sourceStartX, width);
    int32_t h = std::min(sourceEndY - sourceStartY, height);
    if (w == 0) w = width;
    if (h == 0) h = height;
    // The copy is clipped to what remains of the old grid from the source start and of the new
    // grid from the copy point. Copying 0..40 × 0..60 of a 40 × 120 grid into a 60 × 60 grid at
    // (0, 0) gives w = 40 and h = 60.
    w = std::min({w, old.width - sourceStartX, width - copyX});
    h = std::min({h, old.height - sourceStartY, height - copyY});
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            // Typed starts may be negative: only cells inside both maps are copied.
            if (old.Inside(sourceStartX + i, sourceStartY + j) && grid.Inside(copyX + i, copyY + j))
                grid.At(copyX + i, copyY + j) = old.At(sourceStartX + i, sourceStartY + j);
        }

    // old refers to this grid, so it must not be read after the move.
    v->grid = std::move(grid);
    v->mapWidth = width;
    v->mapHeight = height;
    v->viewColumn = v->viewRow = 0;
    v->redraw = 1;
    SetMinimapFrame(MinimapFrameOf(width, height));
    ResizeBattleMap();
    // editingMap is set again because the tool view may have just been opened here.
    if (TheGameController) TheGameController->editingMap = &v->grid;
}

// scrollRequest holds the virtual-key code of the pending key and is always reset to 0. A page
// move needs Ctrl held, shown by the 0x8000 bit of GetKeyState. Without Ctrl the view stays put,
// but the redraw and the view bounds are still published.
void StageEditor::OnKey() {
    GameController* c = TheGameController;
    if (!c) return;
    const int key = c->scrollRequest;
    // Without a tool view there is nothing to move; the key is still used up.
    if (!toolView || key < 0x21 || key > 0x28) {
        c->scrollRequest = 0;
        return;
    }
    EditorKeyTarget& v = *toolView;
    if (platform::GetKeyState(platform::VK_CONTROL) & 0x8000) {
        if (!AtEdge(key, v.viewColumn, v.viewRow, v.mapWidth, v.mapHeight)) {
            int32_t dx = 0, dy = 0;
            PageOf(key, dx, dy);
            v.viewColumn += dx;
            v.viewRow += dy;
        }
        // The clamp keeps the view inside the map even when a page step overshoots; max(0, …)
        // covers a map smaller than one page.
        v.viewColumn = std::clamp(v.viewColumn, 0, std::max(0, v.mapWidth - kPageColumns));
        v.viewRow = std::clamp(v.viewRow, 0, std::max(0, v.mapHeight - kPageRows));
    }
    v.redraw = 1;
    c->scrollRequest = 0;
    c->viewLeft = v.viewColumn;
    // The published view rectangle always spans exactly one page from the view's corner.
    c->viewRight = v.viewColumn + kPageColumns;
    c->viewTop = v.viewRow;
    c->viewBottom = v.viewRow + kPageRows;
}

// Gives every field unit of every stage kingdom the controller's current marker value; nothing
// happens without a controller or kingdom list.
void SetAllTroopMarkers() {
    const GameController* c = TheGameController;
    LinkList* kingdoms = StageKingdoms();
    if (!c || !kingdoms) return;
    for (uintptr_t k = kingdoms->First(); k != 0; k = kingdoms->Next()) {
        LinkList& units = reinterpret_cast<Kingdom*>(k)->fieldUnits;
        for (uintptr_t t = units.First(); t != 0; t = units.Next())
            reinterpret_cast<Troop*>(t)->SetMarker(c->markerValue);
    }
}
