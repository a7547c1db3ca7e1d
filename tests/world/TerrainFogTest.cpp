/*
 * Checks the terrain's fog and tile drawing. It covers which of the 304 edge masks a cell gets
 * from its neighbours' sight, and how a mask's factors darken each colour field of a 16-bit pixel
 * layout. It also covers how a cell's ground, layer, owner colours and editor overlays are
 * composed into one 40 by 20 tile, and how the minimap fits the map. Small fixtures fill the
 * global resource store and colour tables with known values and clear them again at the end, since
 * the drawing code reads those globals. A parameterised fixture draws a whole 8 by 12 map headless
 * and pins its frame with a 64-bit pixel hash, once for each pixel layout.
 */
#include "WorldFixture.h"

#include "engine/DisplayDevice.h"
#include "engine/DrawingFixture.h"
#include "engine/PixelFormat.h"
#include "engine/ResourceStore.h"
#include "platform/Surface.h"
#include "support/TempFolder.h"
#include "world/RandomMapTables.h"
#include "world/TileGeometry.h"
#include "world/TileRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace worldtest;

namespace {

// A map whose cells are all in sight, with the sight of some cells changed by the test.
struct FogMap {
    // Declared before map because the map's initialiser asks this world for it, and members are
    // built in declaration order; each FogMap owns its World, so every case starts from fresh
    // cells.
    World world;
    // 6 columns by 10 rows leaves room around (2, 5) for neighbours two rows away on each side.
    BattleMap& map = world.Map(6, 10);
    // Sight count 2 on every cell is the in-sight baseline, so each case changes only the cells it
    // names.
    FogMap() {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 6; ++x)
                map.CellAt(x, y)->sightCount = 2;
    }
    // Returns the mask index for the cell at (x, y); the cases expect -1 for a cell in sight among
    // cells in sight, which needs no mask.
    int Index(int x, int y) { return FogMaskIndex(map, x, y, *map.CellAt(x, y)); }
    // The cases use sight 0 for unexplored, 1 for explored and 2 for in sight.
    void Sight(int x, int y, uint8_t n) { map.CellAt(x, y)->sightCount = n; }
};

// Each case sets the cell's own sight and up to two neighbours, then expects one index. Rows are
// staggered: straight above is two rows up in the same column, (2, 3) for (2, 5). A diagonal
// neighbour is one row up: in the same column on an odd row, one column left on an even row.
// Indices of 48 and above combine two edge shapes as 48 + 16 * a + b, for example 48 + 16 * 3 + 1
// = 97.
TEST(TerrainFog, MaskIndexByTheSightAroundACell) {
    struct Case {
        const char* what;
        int x, y;
        uint8_t own;
        std::vector<std::tuple<int, int, uint8_t>> around;
        int index;
    } cases[] = {
        {"in sight among cells in sight", 2, 5, 2, {}, -1},
        {"unexplored above", 2, 5, 2, {{2, 3, 0}}, 1},
        {"explored above", 2, 5, 2, {{2, 3, 1}}, 33},
        {"unexplored above, explored below", 2, 5, 2, {{2, 3, 0}, {2, 7, 1}}, 48 + 16 * 3 + 1},
        {"unexplored left of an odd row", 2, 5, 2, {{1, 5, 0}}, 2},
        {"upper-left of an odd row is straight up", 2, 5, 2, {{2, 4, 0}}, EdgeShape(uint8_t(~2))},
        {"upper-left of an even row is one column left", 2, 4, 2, {{1, 3, 0}}, EdgeShape(uint8_t(~2))},
        {"explored with every neighbour in sight", 2, 5, 1, {}, 31},
        {"explored beside an unexplored cell", 2, 5, 1, {{1, 5, 0}}, 18},
        {"explored beside an explored cell", 2, 5, 1, {{1, 5, 1}}, 31},
        // Past the edge: a cell in sight sees it as unexplored, on an odd row as explored too.
        {"in sight on the left edge, even row", 0, 4, 2, {}, 12},
        {"in sight on the left edge, odd row", 0, 5, 2, {}, 48 + 16 * 2 + 2},
        {"explored on the left edge, even row", 0, 4, 1, {}, 31},
        {"explored on the left edge, odd row", 0, 5, 1, {}, 18},
    };
    // A fresh FogMap per case keeps one case's sight changes out of the next.
    for (const Case& c : cases) {
        FogMap f;
        f.Sight(c.x, c.y, c.own);
        for (const auto& [x, y, n] : c.around)
            f.Sight(x, y, n);
        EXPECT_EQ(f.Index(c.x, c.y), c.index) << c.what;
    }
    // The highest index stays inside the 304 masks.
    EXPECT_EQ(EdgeShape(0), 14);
    EXPECT_EQ(EdgeShape(255), 15);
    EXPECT_EQ(EdgeShape(0xEF), 0);
    // Trying all 256 by 256 pairs of patterns gives the largest combined index; with 15 as the
    // largest shape, 48 + 16 * 15 + 15 = 303, the last of 304 masks counted from 0.
    int highest = 0;
    for (int e = 0; e < 256; ++e)
        for (int u = 0; u < 256; ++u)
            highest = std::max(highest, 48 + 16 * EdgeShape(uint8_t(e)) + EdgeShape(uint8_t(u)));
    EXPECT_EQ(highest, 303);
}

// Only the diamond of a 40 by 20 tile, row by row from kDiamondRows, gets the case's pixel, and
// every mask factor is the same, so the centre pixel shows the factor applied to each colour
// field. The cases expect each field scaled by factor / 32 and truncated. In 565 at 16, 0xFFFF
// goes red 31 to 15, green 63 to 31 and blue 31 to 15, giving 0x7BEF, and a field of 1 falls to 0.
TEST(TerrainFog, ShadingScalesEachColourFieldOfThePixelLayout) {
    struct Case {
        int layout;
        uint16_t pixel;
        int8_t factor;
        uint16_t shaded;
    } cases[] = {
        {565, 0xFFFF, 32, 0xFFFF}, {565, 0xFFFF, 0, 0x0000},  {565, 0xFFFF, 16, 0x7BEF},
        {565, 0x0821, 16, 0x0000}, {555, 0x7FFF, 32, 0x7FFF}, {555, 0x7FFF, 16, 0x3DEF},
        {555, 0x7FFF, 0, 0x0000},  {555, 0x0421, 31, 0x0000},
    };
    for (const Case& c : cases) {
        uint16_t tile[40 * 20];
        // 0xABCD marks every pixel outside the diamond, which ShadeTile must leave alone.
        std::fill(std::begin(tile), std::end(tile), uint16_t(0xABCD));
        for (int r = 0; r < 20; ++r)
            for (int i = 0; i < kDiamondRows.row[r].count; ++i)
                tile[r * 40 + kDiamondRows.row[r].start + i] = c.pixel;
        // 400 factors, the same count as a packed 400-pixel tile picture in the store.
        int8_t mask[400];
        std::fill(std::begin(mask), std::end(mask), c.factor);
        ShadeTile(tile, mask, c.layout);
        // Index 10 * 40 + 20 is row 10, column 20, the middle of the diamond.
        EXPECT_EQ(tile[10 * 40 + 20], c.shaded) << c.layout << " " << c.pixel << " f " << int(c.factor);
        EXPECT_EQ(tile[0], 0xABCD); // outside the diamond nothing is touched
        EXPECT_EQ(tile[19 * 40 + 39], 0xABCD);
    }
}

// The store's terrain: ground tile 0 and layer tiles at the recolouring range bounds.
struct TileStore {
    testsupport::TempFolder folder;
    // Declared after folder, so it is destroyed first; by then the destructor body has already
    // cleared TheResourceStore.
    std::unique_ptr<ResourceStore> store = std::make_unique<ResourceStore>();
    // 21601 layer slots make 21600 the highest valid id, the last range bound the owner-colour
    // test probes.
    static constexpr int kLayers = 21601;
    TileStore() {
        // Composing code finds the store through this global, so it must point here while a test
        // composes tiles.
        TheResourceStore = store.get();
        store->groundCount = 1;
        store->groundCells = new uint16_t*[1];
        store->groundCells[0] = new uint16_t[400];
        std::fill_n(store->groundCells[0], 400, uint16_t(0x1111));
        store->layerCount = kLayers;
        // The () zero-fills the table, so every id not given pixels by Layer stays null.
        store->layerCells = new uint16_t*[kLayers]();
        // Entry k of colour table 1 is 0x8000 + k and of table 3 is 0x3000 + k, so a recoloured
        // pixel shows which table it came from.
        for (int k = 0; k < 16; ++k) {
            KingdomColourTable[1][size_t(k)] = uint16_t(0x8000 + k);
            KingdomColourTable[3][size_t(k)] = uint16_t(0x3000 + k);
        }
    }
    // Clears the shared tables and the store pointer before the store itself goes, so a later test
    // sees neither stale colours nor a dangling store.
    ~TileStore() {
        KingdomColourTable[1] = {};
        KingdomColourTable[3] = {};
        TheResourceStore = nullptr;
    }
    // A layer whose pixels are 0 (see-through), key colour 2 and a plain colour, in turn.
    void Layer(uint16_t id) {
        // Each call allocates a fresh 400-pixel picture for this id.
        store->layerCells[id] = new uint16_t[400];
        for (int i = 0; i < 400; ++i)
            store->layerCells[id][i] = i % 3 == 0 ? 0 : i % 3 == 1 ? uint16_t(0x8002) : uint16_t(0x4444);
    }
};

// The ids sit one on each side of every range bound: 10799 and 10800, 12959 and 12960, 15119 and
// 15120, 15246 and 15247, 21599 and 21600. Only ids inside a range, with owner mark 103 or 203,
// turn key colour 0x8002 into table 3's 0x3002. Owner marks 99, 101, 201 and 0 leave it as it is.
TEST(TerrainFog, OwnerColoursOnlyInTheirLayerRangesAndRows) {
    World world;
    TileStore s;
    const uint16_t ids[] = {10799, 10800, 12959, 12960, 15119, 15120, 15246, 15247, 21599, 21600};
    for (uint16_t id : ids)
        s.Layer(id);
    struct Case {
        uint16_t layer;
        uint8_t owner;
        bool recoloured;
    } cases[] = {
        {10799, 103, false}, {10800, 103, true}, {12959, 203, true}, {12960, 103, false},
        {15119, 103, false}, {15120, 103, true}, {15246, 103, true}, {15247, 103, false},
        {21599, 103, false}, {21600, 103, true}, {10800, 99, false}, {10800, 101, false},
        {10800, 201, false}, {10800, 0, false},
    };
    for (const Case& c : cases) {
        // A fresh cell per case, with ground tile 0, so see-through layer pixels must show the
        // ground colour 0x1111.
        MapCell cell;
        cell.groundTile = 0;
        cell.layerTile = c.layer;
        cell.ownerMark = c.owner;
        // Zeroed so any pixel the compose step leaves unwritten reads 0.
        uint16_t tile[40 * 20] = {};
        ComposeTile(cell, tile);
        // Packed pixel 1 (row 0, x 20) carries key colour 2; pixel 0 (x 19) is see-through; pixel
        // 2 (row 1, x 17) is a plain colour.
        EXPECT_EQ(tile[20], c.recoloured ? 0x3002 : 0x8002) << c.layer << " owner " << int(c.owner);
        EXPECT_EQ(tile[19], 0x1111);
        EXPECT_EQ(tile[40 + 17], 0x4444);
    }
}

// The cases expect overlays only on odd rows of the diamond (rows 1 and 19 are checked), while row
// 10 keeps the ground. Obstacle 1 draws Palette16[50], obstacle 255 draws Palette16[70] and
// obstacle 0 draws nothing. A mark with its flag set draws Palette16[90], winning over the
// obstacle colour when both flags are on. A mark with its flag off shows nothing, and a cell with
// no ground tile stays all 0 whatever its obstacle.
TEST(TerrainFog, EditorOverlaysFillEveryOtherRowOfTheDiamond) {
    World world;
    TileStore s;
    // Palette16 is global, so the three entries are saved here and written back at the end.
    const uint16_t saved[3] = {Palette16[50], Palette16[70], Palette16[90]};
    Palette16[50] = 0x0050;
    Palette16[70] = 0x0070;
    Palette16[90] = 0x0090;
    struct Case {
        uint8_t obstacleFlag, markFlag;
        uint16_t ground;
        uint8_t obstacle, mark;
        uint16_t odd, even;
    } cases[] = {
        {0, 0, 0, 1, 1, 0x1111, 0x1111},
        {1, 0, 0, 1, 0, 0x0050, 0x1111},
        {1, 0, 0, 255, 0, 0x0070, 0x1111},
        {1, 0, 0, 0, 0, 0x1111, 0x1111},
        {1, 0, MapCell::kNoTile, 1, 0, 0x0000, 0x0000},
        {0, 1, 0, 0, 5, 0x0090, 0x1111},
        {1, 1, 0, 1, 5, 0x0090, 0x1111},
    };
    for (const Case& c : cases) {
        TheGameController->obstacleOverlay = c.obstacleFlag;
        TheGameController->markOverlay = c.markFlag;
        MapCell cell;
        cell.groundTile = c.ground;
        cell.layerTile = MapCell::kNoTile;
        cell.obstacle = c.obstacle;
        // spare13 holds the mark value the mark overlay draws.
        cell.spare13 = c.mark;
        uint16_t tile[40 * 20] = {};
        ComposeTile(cell, tile);
        EXPECT_EQ(tile[1 * 40 + 20], c.odd);
        EXPECT_EQ(tile[19 * 40 + 20], c.odd);
        EXPECT_EQ(tile[10 * 40 + 20], c.even);
    }
    Palette16[50] = saved[0];
    Palette16[70] = saved[1];
    Palette16[90] = saved[2];
}

// The one tile buffer serves every cell: a cell without a ground picture must not show the ground,
// the overlay stripes or the shading of the cell composed before it.
TEST(TerrainFog, ACellWithoutGroundShowsNothingOfTheCellBefore) {
    World world;
    TileStore s;
    const uint16_t saved = Palette16[90];
    Palette16[90] = 0x0090;
    TheGameController->markOverlay = 1;
    MapCell marked;
    marked.groundTile = 0;
    marked.layerTile = MapCell::kNoTile;
    marked.spare13 = 5;
    MapCell bare;
    bare.groundTile = MapCell::kNoTile;
    bare.layerTile = MapCell::kNoTile;
    // One buffer passes through both calls, so the second call must overwrite every diamond pixel
    // the first one left.
    uint16_t tile[40 * 20] = {};
    ComposeTile(marked, tile);
    ASSERT_EQ(tile[1 * 40 + 20], 0x0090);
    ASSERT_EQ(tile[10 * 40 + 20], 0x1111);
    ComposeTile(bare, tile);
    // Columns 1 to 38 of all 20 rows must read 0 after the bare cell.
    for (int r = 0; r < 20; ++r)
        for (int x = 1; x < 39; ++x)
            EXPECT_EQ(tile[r * 40 + x], 0) << "row " << r << " x " << x;
    // The mark flag and palette entry are put back for later tests.
    TheGameController->markOverlay = 0;
    Palette16[90] = saved;
}

// A small map drawn headless: 8 columns by 12 rows, owners and sight given per cell.
class SmallMapRender : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // TestDisplay is built from GetParam(), the 565 or 555 layout, and must have opened before
        // anything is drawn.
        ASSERT_TRUE(display.ok);
        store = std::make_unique<ResourceStore>();
        TheResourceStore = store.get();
        store->groundCount = 4;
        store->groundCells = new uint16_t*[4];
        for (int g = 0; g < 4; ++g) {
            store->groundCells[g] = new uint16_t[400];
            for (int i = 0; i < 400; ++i)
                store->groundCells[g][i] =
                    PackRgb16(uint8_t(60 + 60 * g), uint8_t(200 - 40 * g), uint8_t(i % 200));
        }
        // 10801 slots make 10800 the highest id; only that id gets a picture, and the () leaves
        // every other slot null.
        store->layerCount = 10801;
        store->layerCells = new uint16_t*[10801]();
        store->layerCells[10800] = new uint16_t[400];
        for (int i = 0; i < 400; ++i)
            store->layerCells[10800][i] = i % 4 == 0   ? 0
                                          : i % 4 == 1 ? PackRgb16(255, 255, 255)
                                                       : PackRgb16(90, 60, 30);
        for (int k = 0; k < 16; ++k) {
            KingdomColourTable[1][size_t(k)] = k == 0 ? PackRgb16(255, 255, 255) : uint16_t(0xFFFF - k);
            KingdomColourTable[2][size_t(k)] = k == 0 ? PackRgb16(220, 0, 0) : uint16_t(0x1000 + k);
            KingdomColourTable[3][size_t(k)] = k == 0 ? PackRgb16(0, 0, 220) : uint16_t(0x2000 + k);
        }
        // Records below 16 cycle values 4 to 11, records 16 to 31 are all 14, and the rest cycle
        // 20 to 31, so the frame depends on which record each cell's mask comes from.
        for (int m = 0; m < kMythRecords; ++m)
            for (int i = 0; i < kMythRecordSize; ++i)
                MythMasks[m * kMythRecordSize + i] = uint8_t(m < 16   ? 4 + i % 8
                                                             : m < 32 ? 14
                                                                      : 20 + (m + i) % 12);
        // Ground is (x + y) % 4, and layer 10800 sits in columns 2 and 5 on rows 1, 4, 7 and 10.
        // Owner mark is 102 left of column 4 and 203 from it. Sight is 0 on rows 0 and 1, 1 on
        // column 7 and row 11, and 2 elsewhere.
        BattleMap& map = world.Map(8, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 8; ++x) {
                MapCell& c = *map.CellAt(x, y);
                c.groundTile = uint16_t((x + y) % 4);
                c.layerTile = (x == 2 || x == 5) && y % 3 == 1 ? 10800 : MapCell::kNoTile;
                c.ownerMark = uint8_t(x < 4 ? 102 : 203);
                c.sightCount = y < 2 ? 0 : x == 7 || y == 11 ? 1 : 2;
            }
        // The view is published as the game screen before drawing; SetView covers all 8 by 12
        // cells from origin (0, 0), and Redraw then DrawTerrain fill the back surface the tests
        // read.
        view = new MapView;
        TheGameController->gameScreen = view;
        view->SetView(0, 0, 8, 12);
        view->SetViewOrigin(0, 0);
        view->Redraw();
        view->DrawTerrain();
    }
    void TearDown() override {
        // The controller's pointer is cleared before the view is deleted, and the colour tables
        // and store pointer are cleared before the store is freed, so no global is left pointing
        // at freed memory.
        TheGameController->gameScreen = nullptr;
        delete view;
        for (int r = 1; r <= 3; ++r)
            KingdomColourTable[size_t(r)] = {};
        TheResourceStore = nullptr;
        store.reset();
    }
    // Folds every pixel of the 800 by 560 back surface into one 64-bit hash, xor then multiply per
    // pixel, so a changed pixel almost surely changes the result.
    uint64_t Checksum() const {
        platform::Surface* back = GetBackSurface();
        uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < 560; ++y)
            for (int x = 0; x < 800; ++x)
                h = (h ^ back->PixelAt(x, y)) * 1099511628211ull;
        return h;
    }
    // Writes the shown frame as a 24-bit BMP when KARDOL_TEST_PICTURE names a file.
    void Dump() const {
        // Without the variable, or if the file cannot be opened, nothing is written.
        const char* name = std::getenv("KARDOL_TEST_PICTURE");
        if (!name) return;
        platform::Surface* back = GetBackSurface();
        FILE* f = std::fopen(name, "wb");
        if (!f) return;
        // Only the top-left 400 by 140 pixels go out. 400 * 3 = 1200 bytes per row is already a
        // multiple of 4, so rows need no padding, and the file is 54 + 1200 * 140 = 168054 bytes.
        const int w = 400, h = 140, rowBytes = w * 3;
        const uint32_t size = 54 + uint32_t(rowBytes * h);
        uint8_t header[54] = {'B', 'M'};
        // Writes v little-endian into the four header bytes starting at offset at.
        auto put = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                header[at + i] = uint8_t(v >> (8 * i));
        };
        // BMP header fields: file size at 2, pixel data offset at 10, the 40-byte info header size
        // at 14, width at 18, height at 22, one plane at 26 and 24 bits per pixel at 28; every
        // other byte stays 0.
        put(2, size);
        put(10, 54);
        put(14, 40);
        put(18, w);
        put(22, h);
        header[26] = 1;
        header[28] = 24;
        std::fwrite(header, 1, 54, f);
        // A positive height means bottom-up rows in a BMP, so the last screen row is written
        // first.
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = PixelToColour(back->PixelAt(x, y));
                const uint8_t bgr[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
                std::fwrite(bgr, 1, 3, f);
            }
        std::fclose(f);
    }

    // Built from the test parameter when the fixture is constructed; SetUp asserts it opened.
    TestDisplay display{GetParam()};
    testsupport::TempFolder folder;
    World world;
    std::unique_ptr<ResourceStore> store;
    // Created in SetUp and deleted in TearDown.
    MapView* view = nullptr;
};

// Pixel (120, 60) is the one checked for cell (3, 6), which is in sight among cells in sight; it
// must equal packed pixel 219 of that cell's ground picture, unshaded. The full-frame hash differs
// per layout because the same colours pack differently into 565 and 555.
TEST_P(SmallMapRender, GivesAStableFrame) {
    Dump();
    platform::Surface* back = GetBackSurface();
    // Rows 0 and 1 are never seen: black.
    EXPECT_EQ(back->PixelAt(40, 2), 0);
    // A cell in sight among cells in sight keeps its ground; an explored one is darkened.
    const MapCell& open = *TheBattleMap->CellAt(3, 6);
    ASSERT_EQ(open.sightCount, 2);
    EXPECT_EQ(back->PixelAt(3 * 40 + 20 - 20, 6 * 10 - 10 + 10),
              store->groundCells[open.groundTile][200 + 19]);
    const uint64_t expected = GetParam() == 565 ? 8496917109647086377ull : 17621733584000941513ull;
    // On failure the actual hash is printed in hex for comparison.
    EXPECT_EQ(Checksum(), expected) << std::hex << Checksum();
}

// After the sight of cell (3, 6) drops to 1, mark 4 is cleared but the cell is not redrawn, so the
// hash is unchanged, while mark 3 draws the darkened cell. Setting sight back to 2 with mark 1
// draws the first frame again. Cell (4, 0), never seen, keeps its mark 2.
TEST_P(SmallMapRender, TheRefreshRedrawsMarkedCellsAndClearsEveryMark) {
    BattleMap& map = *TheBattleMap;
    const uint64_t before = Checksum();
    // A cell gives up its sight: marks 1..3 redraw, 4 and above are only cleared, never-seen
    // cells keep their mark for later.
    map.CellAt(3, 6)->sightCount = 1;
    map.CellAt(3, 6)->seen = 4;
    map.CellAt(4, 0)->seen = 2;
    view->DrawTerrain();
    EXPECT_EQ(map.CellAt(3, 6)->seen, 0);
    EXPECT_EQ(map.CellAt(4, 0)->seen, 2);
    EXPECT_EQ(Checksum(), before);
    map.CellAt(3, 6)->seen = 3;
    view->DrawTerrain();
    EXPECT_EQ(map.CellAt(3, 6)->seen, 0);
    EXPECT_NE(Checksum(), before);
    // Giving it back its sight and redrawing it restores the frame.
    map.CellAt(3, 6)->sightCount = 2;
    map.CellAt(3, 6)->seen = 1;
    view->DrawTerrain();
    EXPECT_EQ(Checksum(), before);
}

// Every SmallMapRender test runs twice, once per 16-bit pixel layout.
INSTANTIATE_TEST_SUITE_P(Layouts, SmallMapRender, ::testing::Values(565, 555));

// The minimap is 160 by 120 pixels, and a cell counts 40 pixels wide and 10 tall. A wide 100 by
// 120 map is 4000 by 1200 pixels; fitted to the width it is 1200 * 160 / 4000 = 48 high, centred
// from 36 to 84. A tall 40 by 360 map fits the height at 1600 * 120 / 3600 = 53 wide, from 53 to
// 106.
TEST(TerrainFog, MinimapFitKeepsTheMapsProportions) {
    struct Case {
        int w, h;
        int left, top, right, bottom, blockX, blockY;
    } cases[] = {
        {40, 360, 53, 0, 106, 120, 26, 20}, // tall: 40 x 360 rows is 1600 x 3600 pixels
        {100, 120, 0, 36, 160, 84, 32, 24}, // wide
        {10, 30, 0, 0, 160, 120, 160, 120}, // below one block: counted as one
        {0, 0, 0, 0, 160, 120, 160, 120},   // no map keeps the whole minimap
    };
    for (const Case& c : cases) {
        World w;
        MapView view;
        view.mapWidth = c.w;
        view.mapHeight = c.h;
        // The occupancy bounds start at the view's scroll minimums, whatever the last map left.
        view.scrollMinX = 4;
        view.scrollMinY = 10;
        TheBattleMap->occupancyView = {9, 9, 1, 1};
        view.FitMinimap();
        EXPECT_EQ(view.minimapLeft, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(view.minimapTop, c.top) << c.w << "x" << c.h;
        EXPECT_EQ(view.minimapRight, c.right) << c.w << "x" << c.h;
        EXPECT_EQ(view.minimapBottom, c.bottom) << c.w << "x" << c.h;
        EXPECT_EQ(view.minimapBlockX, c.blockX) << c.w << "x" << c.h;
        EXPECT_EQ(view.minimapBlockY, c.blockY) << c.w << "x" << c.h;
        // validBounds spans the whole map in cells.
        EXPECT_EQ(TheBattleMap->validBounds.right, c.w);
        EXPECT_EQ(TheBattleMap->validBounds.bottom, c.h);
        EXPECT_EQ(TheBattleMap->occupancyView.left, 4);
        EXPECT_EQ(TheBattleMap->occupancyView.top, 5);
        EXPECT_EQ(TheBattleMap->occupancyView.right, c.w);
        EXPECT_EQ(TheBattleMap->occupancyView.bottom, c.h / 2);
    }
}

} // namespace
