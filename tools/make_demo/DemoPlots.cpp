#include "DemoPlots.h"

#include "DemoBytes.h"
#include "DemoPictures.h"

#include "records/City.h"
#include "stagefiles/SavedRecord.h"
#include "world/BattleMap.h"
#include "world/FootprintPattern.h"
#include "world/TileGeometry.h"

#include <algorithm>

namespace demoplots {

namespace {

constexpr int kFarmWidth = 6;
// Layer cells: young and ripe crops, bare tilled earth, and a building site's staked earth,
// foundation stones and timber frame.
constexpr int kCrop = 0, kRipe = 1, kEarth = 2, kStakes = 3, kStones = 4, kTimber = 5;
constexpr int kFieldCells = 6;

// The site's look cell by cell: stage s of the four covers more of the plot with the later work.
uint16_t SiteTile(int stage, int pos) {
    const int later = (pos * 7 + 3) % 4; // spreads each stage's cells over the plot
    if (stage >= 3 && later < 3) return kTimber;
    if (stage >= 2 && later < 2) return kStones;
    if (stage >= 1 && later < 1) return kStones;
    return kStakes;
}

using demobytes::Put32;

} // namespace

void LayPlots(City& city) {
    const int x = city.CellX(), y = city.CellY();
    const int size = 6 + 2 * std::clamp(city.Scale(), 1, 3);
    // The placement pointer steps two columns and four rows: it lands on odd columns of rows that
    // are a multiple of four, and on even columns two rows below. A plot is six columns wide and
    // eleven rows deep: two lie clear of the walls' top tower, one below the walls.
    const int above = (y - 14) / 4 * 4, below = (y + 2 * size + 7) / 4 * 4 + 2;
    const int left = (x - 5) | 1;
    constexpr int kEmpty = -1;
    const std::pair<int, int> plots[] = {{left, above}, {left + 10, above}, {x & ~1, below}};
    for (const auto& [px, py] : plots)
        city.sites.Add(reinterpret_cast<uintptr_t>(new SavedRecord(px, py, kEmpty)));
    // The plots and the ground joining them to the walls are the city's land: they carry its
    // owner mark, so a building there shows the owner's colours and changes them with the city.
    BattleMap* map = TheBattleMap;
    if (!map || !map->HasCells()) return;
    // An empty plot lies tilled and bare amid the grass, so the player sees where a building may
    // stand before the pointer's footprint turns blue over it.
    FootprintPattern bare;
    bare.width = bare.height = kFarmWidth;
    bare.cellTiles.assign(size_t(kFarmWidth * kFarmWidth), kEarth);
    for (const auto& [px, py] : plots)
        map->StampPattern(px, py, &bare);
    const auto mark = uint8_t(city.ownerSide + 100);
    auto claim = [&](int left, int right, int top, int bottom) {
        for (int row = top; row <= bottom; ++row)
            for (int col = left; col <= right; ++col)
                if (MapCell* cell = map->CellAt(col, row); cell && cell->ownerMark == 0)
                    cell->ownerMark = mark;
    };
    // Above: both plots (a diamond of six reaches three columns either side of its top cell) down
    // to the row over the walls' top tower; below: from under the walls' bottom corner down the plot.
    claim(left - 3, left + 10 + 6, above, y - 1);
    claim((x & ~1) - 3, (x & ~1) + 6, y + 2 * size - 1, below + 2 * kFarmWidth - 1);
}

std::vector<std::vector<uint16_t>> FieldCells() {
    std::vector<std::vector<uint16_t>> cells(kFieldCells);
    const uint16_t earth = Rgb565(120, 84, 50);
    for (int n = 0; n < kFieldCells; ++n)
        for (int r = 0; r < kTileHeight; ++r) {
            const TileRow& line = kDiamondRows.row[r];
            for (int x = line.start; x < line.start + line.count; ++x) {
                uint16_t c = earth;
                switch (n) {
                case kCrop:
                case kRipe:
                    // Furrows along one diagonal of the map; the second cell's crop is riper.
                    if ((x + 2 * r) % 8 < 3) c = n == kRipe ? Rgb565(200, 180, 60) : Rgb565(70, 150, 40);
                    break;
                case kEarth:
                    if ((x + 2 * r) % 8 < 2) c = Rgb565(100, 70, 40);
                    break;
                case kStakes:
                    if (x % 10 == 5 && r < 12) c = Rgb565(200, 170, 110); // a stake and its line
                    if (r == 10) c = Rgb565(230, 220, 200);
                    break;
                case kStones:
                    c = (x / 5 + r / 3) % 2 ? Rgb565(150, 150, 145) : Rgb565(120, 120, 118);
                    break;
                default: // timber: beams across the stones
                    c = x % 8 < 2 || r % 6 < 2 ? Rgb565(150, 95, 45) : Rgb565(135, 135, 130);
                }
                cells[size_t(n)].push_back(c);
            }
        }
    return cells;
}

std::vector<uint8_t> FarmCode() {
    // Entries: 0 the farm, 1 the bare field it leaves, 2..5 a farm's site by stage, 6..9 any
    // other building's site by stage.
    std::vector<uint8_t> b;
    constexpr int kEntries = 10, kCells = kFarmWidth * kFarmWidth;
    Put32(b, kEntries);
    for (int entry = 0; entry < kEntries; ++entry) {
        Put32(b, kFarmWidth);
        Put32(b, kFarmWidth);
        for (int i = 0; i < kCells; ++i) {
            int tile = i % 2 ? kRipe : kCrop;
            if (entry == 1) tile = kEarth;
            if (entry >= 2 && entry <= 5) tile = i % 4 < entry - 2 ? kCrop : kEarth; // sown row by row
            if (entry >= 6) tile = SiteTile(entry - 6, i);
            Put32(b, uint32_t(tile));
        }
        // Fields and sites are open ground: nothing in the mask blocks a walker.
        for (int i = 0; i < kCells; ++i)
            b.push_back(0);
    }
    return b;
}

} // namespace demoplots
