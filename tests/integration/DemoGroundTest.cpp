// The demo folder's grounds: every ground cell its maps stand on has a picture, the stage's river
// lies on the map with its banks towards dry land, and a person who starts the stage sees it drawn.
#include "PlayerRun.h"
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include "engine/ResourceStore.h"
#include "engine/ResourceStoreFormats.h"
#include "world/MapCell.h"
#include "world/MapFiles.h"
#include "world/TileGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kRiver = 200, kRiverKinds = 16;

std::vector<uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DemoGround : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::CopyDemoFolder("demo"));
        DecodeKingdomCells(Bytes(demo / "kingdom.cel"), ResourceStore::kSpriteIndices, cells);
    }

    bool Parse(const char* name, MapGrid& grid) { return ParseMapFile(Bytes(demo / name), grid); }
    const uint16_t* Ground(uint16_t n) const { return n < cells.ground.size() ? cells.ground[n] : nullptr; }

    testsupport::TempFolder folder;
    fs::path demo = fs::current_path() / "demo";
    KingdomCells cells;
};

TEST_F(DemoGround, EveryGroundTheMapsStandOnHasAPicture) {
    int maps = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(demo)) {
        // "myth.m" shares the maps' extension but holds the shading masks.
        if (e.path().extension() != ".m" || e.path().filename() == "myth.m") continue;
        ++maps;
        MapGrid grid;
        ASSERT_TRUE(ParseMapFile(Bytes(e.path()), grid)) << e.path();
        int missing = 0;
        uint16_t first = 0;
        for (int32_t i = 0; i < grid.width * grid.rows; ++i) {
            const uint16_t n = grid.cells[size_t(i)].groundTile;
            if (n == MapCell::kNoTile || Ground(n)) continue;
            if (missing++ == 0) first = n;
        }
        EXPECT_EQ(missing, 0) << e.path().filename() << " stands on ground " << first << " without a picture";
    }
    EXPECT_GE(maps, 2);
}

// Open water and the fifteen banks: a side of the diamond is sand exactly where its bit says dry
// land lies beyond it; the middle is always water.
TEST_F(DemoGround, EachRiverCellHasItsBanksOnItsOwnSides) {
    // Pixels a little inside the middle of the upper-left, upper-right, lower-left, lower-right sides.
    const int sides[4][2] = {{10, 5}, {29, 5}, {10, 14}, {29, 14}};
    auto packed = [](int x, int y) {
        int at = 0;
        for (int r = 0; r < y; ++r)
            at += kDiamondRows.row[r].count;
        return at + x - kDiamondRows.row[y].start;
    };
    const uint16_t* open = Ground(kRiver);
    ASSERT_NE(open, nullptr);
    const uint16_t water = open[packed(20, 10)];
    for (uint16_t kind = 0; kind < kRiverKinds; ++kind) {
        const uint16_t* cell = Ground(uint16_t(kRiver + kind));
        ASSERT_NE(cell, nullptr) << kind;
        EXPECT_EQ(cell[packed(20, 10)], water) << kind;
        for (int s = 0; s < 4; ++s) {
            const bool bank = (kind >> s) & 1;
            EXPECT_EQ(cell[packed(sides[s][0], sides[s][1])] != water, bank)
                << "kind " << kind << " side " << s;
        }
    }
}

// The stage's river runs down most of the map's rows; every bank faces dry land and every open
// side another river cell.
TEST_F(DemoGround, TheStagesRiverHasItsBanksTowardsDryLand) {
    MapGrid grid;
    ASSERT_TRUE(Parse("stage01.m", grid));
    auto river = [&grid](int32_t x, int32_t y) {
        const uint16_t n = grid.cells[size_t(y) * size_t(grid.width) + size_t(x)].groundTile;
        return n >= kRiver && n < kRiver + kRiverKinds;
    };
    // Upper-left, upper-right, lower-left, lower-right by the parity of the row.
    const int odd[4][2] = {{0, -1}, {1, -1}, {0, 1}, {1, 1}},
              even[4][2] = {{-1, -1}, {0, -1}, {-1, 1}, {0, 1}};
    int count = 0, banks = 0, wrong = 0;
    std::vector<bool> rowsCrossed(size_t(grid.rows));
    for (int32_t y = 0; y < grid.rows; ++y)
        for (int32_t x = 0; x < grid.width; ++x) {
            if (!river(x, y)) continue;
            ++count;
            rowsCrossed[size_t(y)] = true;
            const int kind = grid.cells[size_t(y) * size_t(grid.width) + size_t(x)].groundTile - kRiver;
            for (int s = 0; s < 4; ++s) {
                const int32_t nx = x + ((y & 1) ? odd : even)[s][0], ny = y + ((y & 1) ? odd : even)[s][1];
                if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.rows) continue;
                const bool bank = (kind >> s) & 1;
                banks += bank;
                if (bank == river(nx, ny)) ++wrong;
            }
        }
    EXPECT_GT(count, 300);
    EXPECT_GT(banks, 100);
    EXPECT_EQ(wrong, 0);
    int crossed = 0;
    for (bool b : rowsCrossed)
        crossed += b;
    EXPECT_GT(crossed, grid.rows / 2) << "a river, not a pond";
}

// A person starts the first stage from the stage list: the opening view shows the river's water
// and its sandy banks on the map (not grass), and the minimap shows the river too.
TEST(DemoGroundPlay, TheOpeningViewDrawsTheRiverOnTheMapAndTheMinimap) {
    const player::Run run = player::Play("demo_ground", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const player::Census opening = run.State("opening");
    ASSERT_EQ(opening.mode, 1);
    const player::Frame frame = run.Dump("opening");
    ASSERT_TRUE(frame.Valid());
    // Water and sand of the river's cells, right of the unit panel and left of the bars below.
    constexpr player::Rgb kWater{41, 89, 189}, kSand{198, 178, 115}, kMinimapWater{41, 97, 255};
    EXPECT_GT(frame.Count(110, 400, 360, 560, kWater), 3000);
    EXPECT_GT(frame.Count(110, 400, 360, 560, kSand), 200);
    // The same river on the minimap panel, below and left of the view's frame.
    EXPECT_GT(frame.Count(625, 455, 785, 580, kMinimapWater), 200);
}

} // namespace

namespace {

// A person walks the campaign road to the act window: the box of its stage rows shows the act's
// land with its river, not an empty black box, and the first stage's title is still drawn on it.
TEST(DemoGroundPlay, TheActWindowShowsTheActsLandBehindItsStages) {
    const player::Run run = player::Play("demo_ground_act", 800, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.State("act").scene, 4);
    const player::Frame frame = run.Dump("act");
    ASSERT_TRUE(frame.Valid());
    constexpr player::Rgb kLand{41, 85, 41}, kRiver{41, 81, 173}, kBlack{0, 0, 0};
    EXPECT_GT(frame.Count(45, 105, 415, 445, kLand), 50000);
    EXPECT_GT(frame.Count(45, 105, 415, 445, kRiver), 2000);
    EXPECT_LT(frame.Count(45, 105, 415, 445, kBlack), 500);
    // The marked first row's title, in red over the land.
    EXPECT_GT(frame.Count(60, 106, 400, 130, player::Rgb{255, 0, 0}), 20);
}

} // namespace
