#include "DemoGround.h"

#include "DemoBytes.h"
#include "DemoPictures.h"

#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/MapFiles.h"
#include "world/TileGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace demoground {

namespace {

// A river runs along the diamonds' sides, clear of every castle; the demo stage's through the lower
// left of the blue capital's opening view.
constexpr int32_t kHalfWidth = 110;

constexpr uint16_t kLandColour = 0x3D26;
constexpr uint16_t kSteppeColour = 0xA4AC;
constexpr uint16_t kWaterColour = 0x2B1F;

// The diagonal neighbours by the parity of the row: upper-left, upper-right, lower-left, lower-right.
constexpr int8_t kOddRow[4][2] = {{0, -1}, {1, -1}, {0, 1}, {1, 1}};
constexpr int8_t kEvenRow[4][2] = {{-1, -1}, {0, -1}, {-1, 1}, {0, 1}};

} // namespace

bool InRiver(int32_t x, int32_t y, const Course& course) {
    // Even rows sit half a cell to the left of odd ones.
    const int32_t sx = 40 * x - ((y & 1) ? 0 : 20), sy = 10 * y;
    return std::abs(sx + course.slope * 2 * sy - course.at) < kHalfWidth;
}

uint16_t RiverGround(int32_t x, int32_t y, const Course& course) {
    const auto& sides = (y & 1) ? kOddRow : kEvenRow;
    uint16_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (!InRiver(x + sides[i][0], y + sides[i][1], course)) mask = uint16_t(mask | 1u << i);
    return uint16_t(kRiverGround + mask);
}

void LayRiver(BattleMap& map, const Course& course) {
    for (int32_t y = 0; y < map.rows; ++y)
        for (int32_t x = 0; x < map.width; ++x)
            if (MapCell* cell = map.CellAt(x, y); cell && InRiver(x, y, course))
                cell->groundTile = RiverGround(x, y, course);
}

void PaintMinimap(const BattleMap& map, uint8_t* image) {
    if (!image) return;
    // The map fills the part of the picture the game fits it to; the bands beside it are the grey a
    // loaded game's minimap shows there (never black: the minimap panel takes 0 for see-through).
    const MinimapRect fit = FitMinimapRect(map.width, map.rows);
    const int32_t w = fit.right - fit.left, h = fit.bottom - fit.top;
    const std::span<uint8_t> pixels(image, 2 * size_t(kMinimapWidth) * kMinimapHeight);
    for (int32_t py = 0; py < kMinimapHeight; ++py)
        for (int32_t px = 0; px < kMinimapWidth; ++px) {
            const bool inside = px >= fit.left && px < fit.right && py >= fit.top && py < fit.bottom;
            bool water = false, steppe = false;
            if (w > 0 && h > 0 && inside) {
                const int32_t x = (px - fit.left) * map.width / w, y = (py - fit.top) * map.rows / h;
                const MapCell* cell = map.CellAt(x, y);
                water = cell && cell->groundTile >= kRiverGround &&
                        cell->groundTile < kRiverGround + kRiverGrounds;
                steppe = cell && cell->groundTile == kSteppeGround;
            }
            const uint16_t colour = !inside  ? kMinimapOutside565
                                    : water  ? kWaterColour
                                    : steppe ? kSteppeColour
                                             : kLandColour;
            demobytes::Set16(pixels, 2 * (size_t(py) * kMinimapWidth + size_t(px)), colour);
        }
}

void CoverMinimap(const BattleMap& map, uint8_t* image) {
    if (!image) return;
    // The game's fog colour: a black the minimap panel does not take for see-through.
    constexpr uint16_t kFogCover = 0x0801;
    const MinimapRect fit = FitMinimapRect(map.width, map.rows);
    const std::span<uint8_t> pixels(image, 2 * size_t(kMinimapWidth) * kMinimapHeight);
    for (int32_t py = 0; py < kMinimapHeight; ++py)
        for (int32_t px = 0; px < kMinimapWidth; ++px) {
            const bool inside = px >= fit.left && px < fit.right && py >= fit.top && py < fit.bottom;
            demobytes::Set16(pixels, 2 * (size_t(py) * kMinimapWidth + size_t(px)),
                             inside ? kFogCover : kMinimapOutside565);
        }
}

std::vector<uint16_t> RiverCell(int n) {
    if (n < kRiverGround || n >= kRiverGround + kRiverGrounds) return {};
    const unsigned banks = unsigned(n - kRiverGround);
    const uint16_t water = Rgb565(40, 90, 190), ripple = Rgb565(110, 160, 225);
    const uint16_t sand = Rgb565(196, 176, 116), wetSand = Rgb565(150, 130, 84);
    std::vector<uint16_t> cell;
    cell.reserve(400);
    for (int r = 0; r < kTileHeight; ++r) {
        const TileRow& row = kDiamondRows.row[r];
        for (int i = 0; i < row.count; ++i) {
            const int px = row.start + i;
            // How far in from the diamond's rim: 0 on the rim, 1 in the middle.
            const double dx = px + 0.5 - 20, dy = r + 0.5 - 10;
            const double inward = 1 - (std::abs(dx) / 20 + std::abs(dy) / 10);
            const unsigned side = (dy < 0 ? 0u : 2u) + (dx < 0 ? 0u : 1u);
            if (banks & (1u << side) && inward < 0.38)
                cell.push_back(inward < 0.3 ? sand : wetSand);
            else
                cell.push_back(r % 4 == 1 && (px * 3 + r * 5) % 13 < 3 ? ripple : water);
        }
    }
    return cell;
}

void PaintActMap(DemoPicture& picture, int left, int top, int right, int bottom) {
    const uint16_t land = Rgb565(46, 86, 44), field = Rgb565(58, 100, 52), river = Rgb565(40, 80, 170);
    const uint16_t hill = Rgb565(96, 90, 60);
    picture.Fill(left, top, right, bottom, land);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if ((x / 6 + y / 4) % 9 == 0) picture.Fill(x, y, x + 1, y + 1, field);
    // The river winds down from the top edge to the bottom one, swinging a quarter of the width.
    const int w = right - left, h = bottom - top, leg = std::max(1, h / 6);
    for (int y = top; y < bottom; ++y) {
        const int t = (y - top) % (2 * leg);
        const int swing = (t < leg ? t : 2 * leg - t) * (w / 4) / leg;
        const int centre = left + w / 2 - w / 8 + swing;
        picture.Fill(std::max(left, centre - 5), y, std::min(right, centre + 5), y + 1, river);
    }
    const int hills[][2] = {{w / 5, h / 4}, {w / 6, h * 2 / 3}, {w * 4 / 5, h / 3}, {w * 3 / 4, h * 4 / 5}};
    for (const auto& p : hills)
        picture.Disc(left + p[0], top + p[1], 14, hill);
}

} // namespace demoground
