#include "DemoCastle.h"

#include "DemoBytes.h"
#include "DemoNationRamps.h"

#include "world/BattleMap.h"
#include "world/DiamondWalk.h"
#include "world/MapCell.h"
#include "world/TileGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace democastle {

namespace {

const uint16_t kWalkway = Rgb565(150, 144, 128);
const uint16_t kPlasterLeft = Rgb565(176, 164, 140);
const uint16_t kPlasterRight = Rgb565(222, 212, 188);
// Roofs and the keep's pennant are painted in the marks of owner row 1: the game draws them in the
// colours of whoever holds the castle's ground.
const uint16_t kRoofLeft = demoramps::Mark(5);
const uint16_t kRoofRight = demoramps::Mark(6);
const uint16_t kPennant = demoramps::Mark(demoramps::kHueEntry);
const uint16_t kPennantFold = demoramps::Mark(9);
const uint16_t kPole = Rgb565(70, 58, 44);
const uint16_t kDoor = Rgb565(46, 30, 22);

// A flat diamond of half width a and half height a / 2 centred at (cx, cy); pixels left of the
// middle take one colour, the rest the other.
void Diamond(DemoPicture& p, double cx, double cy, double a, uint16_t left, uint16_t right) {
    if (a <= 0) return;
    const int y0 = int(std::floor(cy - a / 2)), y1 = int(std::ceil(cy + a / 2));
    const int x0 = int(std::floor(cx - a)), x1 = int(std::ceil(cx + a));
    for (int y = std::max(0, y0); y <= y1 && y < p.height; ++y)
        for (int x = std::max(0, x0); x <= x1 && x < p.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (std::abs(dx) / a + std::abs(dy) / (a / 2) <= 1.0)
                p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = dx < 0 ? left : right;
        }
}

// An upright block on the diamond footprint at base centre (cx, baseY): layers of the footprint
// stacked `height` pixels high leave only its two front faces in sight.
void Block(DemoPicture& p, double cx, double baseY, double a, int height, uint16_t left, uint16_t right) {
    for (int l = 0; l < height; ++l)
        Diamond(p, cx, baseY - l, a, left, right);
}

// A hipped roof: ever smaller diamonds rising `rise` pixels above (cx, baseY).
void Roof(DemoPicture& p, double cx, double baseY, double a, int rise) {
    for (int l = 0; l <= rise; ++l)
        Diamond(p, cx, baseY - l, a * (1.0 - double(l) / (rise + 1)), kRoofLeft, kRoofRight);
}

// A picture holding a footprint of half width a with `above` pixels of building over it; the
// footprint's centre sits (dx, dy) from its cell's centre.
Sprite Canvas(int a, int above, int dx, int dy) {
    Sprite s;
    s.picture = DemoPicture(2 * a + 2, a + above + 2);
    const int bx = a + 1, by = s.picture.height - a / 2 - 1;
    // The words reach from the cell diamond's bottom corner, 10 pixels below its centre.
    s.word0 = bx - dx;
    s.word1 = by - dy + 10;
    return s;
}

double BaseX(const Sprite& s) {
    return s.picture.width / 2.0;
}
double BaseY(const Sprite& s, int a) {
    return s.picture.height - a / 2.0 - 1;
}

// A stretch of wall over one cell: stone faces, a parapet round the walkway.
Sprite Wall(bool gate) {
    constexpr int a = 20, h = 12;
    Sprite s = Canvas(a, h, 0, 0);
    const double cx = BaseX(s), by = BaseY(s, a);
    Block(s.picture, cx, by, a, h, kStoneLeft, kStoneRight);
    Diamond(s.picture, cx, by - h, a, kStoneTop, kStoneTop);
    Diamond(s.picture, cx, by - h, a - 4, kWalkway, kWalkway);
    if (gate)
        // A dark doorway in the lower-right face, which looks out of the castle.
        for (int x = 24; x <= 33; ++x)
            for (int y = 0; y < s.picture.height; ++y) {
                const double faceBottom = by + (a / 2.0) * (1.0 - (x + 0.5 - cx) / a);
                if (y + 0.5 <= faceBottom && y + 0.5 >= faceBottom - 9)
                    s.picture.pixels[size_t(y) * size_t(s.picture.width) + size_t(x)] = kDoor;
            }
    return s;
}

// A pole standing on (x, top + height) with a swallow-tailed flag at its head, flying right.
void Pennant(DemoPicture& p, int x, int top, int height) {
    for (int y = top; y < top + height; ++y)
        for (int dx = 0; dx < 2; ++dx)
            p.pixels[size_t(y) * size_t(p.width) + size_t(x + dx)] = kPole;
    constexpr int kFlagRows = 7, kFlagLength = 17;
    for (int r = 0; r < kFlagRows; ++r) {
        // The cloth narrows to the notch in its fly end.
        const int notch = kFlagLength - 4 + std::abs(r - kFlagRows / 2);
        for (int c = 0; c < notch && x + 2 + c < p.width; ++c)
            p.pixels[size_t(top + r) * size_t(p.width) + size_t(x + 2 + c)] =
                (c / 4 + r / 3) % 2 ? kPennantFold : kPennant;
    }
}

// A corner tower flies the holder's pennant above its roof. The pennant takes the rows the canvas
// leaves above the roof: a taller picture would catch clicks meant for the ground behind it.
Sprite Tower() {
    constexpr int a = 24, h = 34, rise = 18, pole = 14;
    Sprite s = Canvas(a, h + rise + pole - a / 2, 0, 0);
    const double cx = BaseX(s), by = BaseY(s, a);
    Block(s.picture, cx, by, a, h, kStoneLeft, kStoneRight);
    const double ridge = by - h - rise;
    Pennant(s.picture, int(cx) - 1, int(ridge) - pole + 1, pole + 2);
    Roof(s.picture, cx, by - h, a + 2, rise);
    return s;
}

// The keep covers three by three cells; it hangs from the front cell of that square, whose centre
// lies two rows below the square's middle.
Sprite Keep() {
    constexpr int a = 58, h = 30, upper = 24, rise = 30;
    Sprite s = Canvas(a + 4, h + upper + rise, 0, -20);
    const double cx = BaseX(s), by = BaseY(s, a + 4);
    Block(s.picture, cx, by, a, h, kPlasterLeft, kPlasterRight);
    Roof(s.picture, cx, by - h, a + 4, 8);
    Block(s.picture, cx, by - h - 8, a - 22, upper, kPlasterLeft, kPlasterRight);
    Roof(s.picture, cx, by - h - 8 - upper, a - 16, rise);
    return s;
}

} // namespace

std::vector<uint16_t> PavingCell() {
    std::vector<uint16_t> cell;
    cell.reserve(400);
    for (int r = 0; r < kTileHeight; ++r) {
        const TileRow& row = kDiamondRows.row[r];
        for (int x = row.start; x < row.start + row.count; ++x) {
            // Flagstones laid along the map's two diagonals.
            const bool joint = (x + 2 * r) % 10 == 0 || (x - 2 * r + 40) % 10 == 0;
            const int shade = ((x + 2 * r) / 10 + (x - 2 * r + 40) / 10) % 2 ? 8 : 0;
            cell.push_back(joint ? Rgb565(112, 104, 90) : Rgb565(168 + shade, 158 + shade, 134 + shade));
        }
    }
    return cell;
}

std::vector<Sprite> Sprites() {
    std::vector<Sprite> sprites(kSpriteCount);
    sprites[kWallSprite] = Wall(false);
    sprites[kGateSprite] = Wall(true);
    sprites[kTowerSprite] = Tower();
    sprites[kKeepSprite] = Keep();
    return sprites;
}

int CastleSide(int) {
    // A castle's walls follow its city's ground, a diamond of twelve whatever the city's size:
    // the guards' posts and the way in lie where that ground puts them.
    return 12;
}

void CastleCell(int x, int y, int u, int w, int& column, int& row) {
    // A step down-right is 20 pixels right and a row down, one down-left 20 left; odd rows sit
    // half a cell to the right.
    row = y + u + w;
    column = x + ((u - w) - ((u + w) & 1)) / 2;
}

std::vector<ForecourtCell> Forecourt(int direction) {
    // Two cells deep before the wall (n - 1 steps out), from the fifth step along it to the bottom
    // corner's line; the gate's posts stand on its outer line at either end. The forecourt's walls
    // and the stretch of the castle's wall behind it stand in the way, so that the way in, which
    // lies in the forecourt, is reached through the gate alone.
    const int wall = CastleSide(0) - 1;
    auto at = [direction](int out, int along, uint16_t sprite, bool paved, bool blocks) {
        ForecourtCell c;
        c.u = direction == 0 ? out : along;
        c.w = direction == 0 ? along : out;
        c.sprite = sprite;
        c.paved = paved;
        c.blocks = blocks;
        return c;
    };
    const int kSideButtress[3][2] = {
        {wall + 1, kForecourtFirst - 1}, {wall + 2, kForecourtFirst - 1}, {wall + 2, kForecourtFirst - 2}};
    const int kLastStepGuard[3][2] = {
        {wall - 1, kForecourtFirst + 1}, {wall - 1, kForecourtFirst + 3}, {wall + 1, kForecourtLast - 1}};
    std::vector<ForecourtCell> cells;
    for (int along = kForecourtFirst; along <= kForecourtLast; ++along)
        cells.push_back(at(wall, along, 0, false, true));
    for (int out = wall + 1; out <= wall + 2; ++out)
        for (int along = kForecourtFirst; along <= kForecourtLast; ++along) {
            const bool side = along == kForecourtFirst || along == kForecourtLast;
            if (out == wall + 2 && side) continue; // the gate's posts
            cells.push_back(at(out, along, side ? kWallSprite : 0, !side, side));
        }
    // A troop goes into the city from the way in or a cell around it, and two of those cells lie
    // beyond the forecourt's first side: a buttress there, against the side and its gate post,
    // keeps them from being stood on.
    for (const auto& [out, along] : kSideButtress)
        cells.push_back(at(out, along, kWallSprite, false, true));
    // A troop whose detour stops a cell short of its waypoint walks the last step straight, over a
    // wall one cell thick. Blocks inside the castle behind the way in and the cell after it, and
    // the forecourt's far end (beside the wall walks), leave no cell behind the gate a step from
    // outside.
    for (const auto& [out, along] : kLastStepGuard)
        cells.push_back(at(out, along, kWallSprite, false, true));
    return cells;
}

void LayForecourt(BattleMap& map, int x, int y, int direction) {
    for (const ForecourtCell& f : Forecourt(direction)) {
        int column = 0, row = 0;
        CastleCell(x, y, f.u, f.w, column, row);
        MapCell* cell = map.CellAt(column, row);
        if (!cell) continue;
        if (f.paved) cell->groundTile = kPavingGround;
        if (f.sprite != 0) cell->overlayTile = f.sprite;
        if (f.blocks) cell->obstacle = kBlocked;
    }
}

void LayCastle(BattleMap& map, int x, int y, int scale, int side) {
    const int n = CastleSide(scale);
    WalkDiamond(x, y, n, [&](int32_t col, int32_t row, int32_t, int32_t i, int32_t, int32_t k) {
        MapCell* cell = map.CellAt(col, row);
        if (!cell) return;
        cell->groundTile = kPavingGround;
        cell->ownerMark = uint8_t(side + 100);
        // City ground: the pointer finds the city by this zone and the cell's city id.
        cell->zoneByte = kCityZone;
        if (const uint16_t sprite = CastleSprite(n, i, k); sprite != 0) cell->overlayTile = sprite;
    });
}

uint16_t CastleSprite(int n, int rowIndex, int indexInRow) {
    const int last = n - 1, middle = (n - 1) / 2;
    // Steps down-right along one side of the diamond and down-left along the other.
    const int u = indexInRow + std::max(0, rowIndex - last), w = rowIndex - u;
    const bool uEdge = u == 0 || u == last, wEdge = w == 0 || w == last;
    if (uEdge && wEdge) return kTowerSprite;
    if (u == last && w == n / 2) return kGateSprite;
    if (uEdge || wEdge) return kWallSprite;
    if (u == middle + 1 && w == middle + 1) return kKeepSprite;
    return 0;
}

std::vector<uint8_t> BuildingCode() {
    // Sizes 1 to 4, a draw and an erase each.
    constexpr int kLargestSize = 4, kPatterns = 2 * kLargestSize;
    constexpr int kFootprint = 1;
    std::vector<uint8_t> b;
    demobytes::Put32(b, kPatterns);
    for (int n = 0; n < kPatterns; ++n) {
        demobytes::Put32(b, kFootprint);
        demobytes::Put32(b, kFootprint);
        demobytes::Put32(b, MapCell::kNoTile); // the courtyard has no layer tile
        demobytes::Put32(b, kTowerSprite);     // the one-cell outline: the top corner
    }
    return b;
}

} // namespace democastle
