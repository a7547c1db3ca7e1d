#include "DemoPlots.h"

#include "DemoBytes.h"
#include "DemoPictures.h"

#include "records/City.h"
#include "stagefiles/SavedRecord.h"
#include "world/TileGeometry.h"

#include <algorithm>

namespace demoplots {

namespace {

constexpr int kFarmWidth = 6;
constexpr int kFieldCells = 2;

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
    for (const auto [px, py] :
         {std::pair{left, above}, std::pair{left + 10, above}, std::pair{x & ~1, below}})
        city.sites.Add(reinterpret_cast<uintptr_t>(new SavedRecord(px, py, kEmpty)));
}

std::vector<std::vector<uint16_t>> FieldCells() {
    std::vector<std::vector<uint16_t>> cells(kFieldCells);
    for (int n = 0; n < kFieldCells; ++n)
        for (int r = 0; r < kTileHeight; ++r) {
            const TileRow& line = kDiamondRows.row[r];
            for (int x = line.start; x < line.start + line.count; ++x) {
                // Furrows along one diagonal of the map; the second cell's crop is riper.
                const bool crop = (x + 2 * r) % 8 < 3;
                cells[size_t(n)].push_back(crop ? (n ? Rgb565(200, 180, 60) : Rgb565(70, 150, 40))
                                                : Rgb565(120, 84, 50));
            }
        }
    return cells;
}

std::vector<uint8_t> FarmCode() {
    std::vector<uint8_t> b;
    Put32(b, 1);
    Put32(b, kFarmWidth);
    Put32(b, kFarmWidth);
    for (int i = 0; i < kFarmWidth * kFarmWidth; ++i)
        Put32(b, uint32_t(i % kFieldCells));
    // Fields are open ground: nothing in the mask blocks a walker.
    for (int i = 0; i < kFarmWidth * kFarmWidth; ++i)
        b.push_back(0);
    return b;
}

} // namespace demoplots
