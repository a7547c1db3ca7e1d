// The terrain of the map view: a full redraw of the 800 x 560 ring and one scroll step (a band
// down, a column right), each against a plain copy of an 800 x 600 frame.
#include "engine/ResourceStore.h"
#include "world/BattleMap.h"
#include "world/TerrainRing.h"

#include "FrameCopyRatio.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times the terrain ring's full redraw and its two scroll steps against a bare memcpy of an 800 x
// 600 16-bit frame. TerrainWorld installs its own ResourceStore as TheResourceStore for its
// lifetime and builds the map and the pixel area the ring commits into. Each timed step renders
// into the TerrainRing first and then commits to that area. ringRow or ringColumn is advanced
// afterwards, so the next step lands in the ring's next band or column.
constexpr int kGround = 16;

// A store holding only terrain cells, and a 60 x 240 map of seen cells with some layer tiles.
struct TerrainWorld {
    TerrainWorld() {
        store = std::make_unique<ResourceStore>();
        // The global points into `store`; the destructor clears it, so no pointer to the freed
        // store outlives the world.
        TheResourceStore = store.get();
        store->groundCount = kGround;
        store->groundCells = new uint16_t*[kGround];
        for (int g = 0; g < kGround; ++g) {
            store->groundCells[g] = new uint16_t[400];
            // The `| 1` sets the low bit, so no ground cell value is 0.
            for (int i = 0; i < 400; ++i)
                store->groundCells[g][i] = uint16_t(0x0841 + g * 977 + i * 13) | 1;
        }
        store->layerCount = 1;
        store->layerCells = new uint16_t*[1];
        store->layerCells[0] = new uint16_t[400];
        // Two of every three layer values are 0; every third holds one fixed non-zero value.
        for (int i = 0; i < 400; ++i)
            store->layerCells[0][i] = i % 3 ? 0 : 0xF00F;
        auto cells = std::make_unique<MapCell[]>(60 * 240);
        for (int i = 0; i < 60 * 240; ++i) {
            cells[i].groundTile = uint16_t(i % kGround);
            cells[i].layerTile = i % 7 == 0 ? 0 : MapCell::kNoTile;
            cells[i].sightCount = 2;
        }
        map.SetCells(std::move(cells), 60, 240);
        ringPixels.resize(800 * 560);
        // The area points into ringPixels, so that vector must not be resized while the ring uses
        // it.
        ring = {ringPixels.data(), 800, 800, 560};
    }
    ~TerrainWorld() { TheResourceStore = nullptr; }
    std::unique_ptr<ResourceStore> store;
    BattleMap map;
    std::vector<uint16_t> ringPixels;
    PixelArea ring;
    TerrainRing terrain;
};

void FrameCopy800x600(benchmark::State& state) {
    std::vector<uint16_t> src(800 * 600, 0x1234), dst(800 * 600);
    for (auto _ : state) {
        // The byte count is twice the element count for 16-bit pixels; DoNotOptimize and
        // ClobberMemory keep the copy from being dropped.
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FrameCopy800x600);

void TerrainFullRedraw(benchmark::State& state) {
    TerrainWorld w;
    for (auto _ : state) {
        // Starting at ring row 0, the loop fills all kBands bands once, with the second coordinate
        // rising by 2 per band.
        w.terrain.ringRow = 0;
        for (int k = 0; k < TerrainRing::kBands; ++k) {
            w.terrain.RenderBand(w.map, 10, 40 + 2 * k);
            w.terrain.CommitBand(w.ring);
            ++w.terrain.ringRow;
        }
        w.terrain.ringRow = 0;
        benchmark::DoNotOptimize(w.ringPixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TerrainFullRedraw);

void TerrainScrollDownStep(benchmark::State& state) {
    TerrainWorld w;
    int y = 40;
    for (auto _ : state) {
        w.terrain.RenderBand(w.map, 10, y + 56);
        w.terrain.CommitBand(w.ring);
        w.terrain.ringRow = (w.terrain.ringRow + 1) % TerrainRing::kBands;
        // y runs 40, 42, ..., 160 and then back to 40, so the rendered rows stay in a fixed range
        // of the 240-row map.
        y = y >= 160 ? 40 : y + 2;
        benchmark::DoNotOptimize(w.ringPixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TerrainScrollDownStep);

void TerrainScrollRightStep(benchmark::State& state) {
    TerrainWorld w;
    int x = 5;
    for (auto _ : state) {
        w.terrain.RenderColumn(w.map, x + 20, 40);
        w.terrain.CommitColumn(w.ring);
        w.terrain.ringColumn = (w.terrain.ringColumn + 1) % TerrainRing::kColumns;
        // x runs 5 to 30 and restarts, so the first coordinate x + 20 stays within 25..50, inside
        // the map's 60 columns.
        x = x >= 30 ? 5 : x + 1;
        benchmark::DoNotOptimize(w.ringPixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TerrainScrollRightStep);

} // namespace

KARDOL_BENCH_MAIN()
