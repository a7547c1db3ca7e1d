#include "DemoGatePicture.h"

#include "DemoBytes.h"
#include "DemoGates.h"

#include "world/DiamondWalk.h"

#include <algorithm>
#include <cmath>

namespace demogatepicture {

namespace {

constexpr int kDoorPatterns = 48; // the table the game reads: style * 6 + direction * 3 + state
constexpr int kStates = 3;        // shut, open, broken
constexpr uint16_t kFirstPost = kFirstGateSprite + 2 * kStates;
constexpr uint16_t kLastSprite = kFirstPost + 1;

using democastle::kStoneLeft;
using democastle::kStoneRight;
using democastle::kStoneTop;
const uint16_t kPlank = Rgb565(150, 96, 46);
const uint16_t kPlankSide = Rgb565(110, 70, 34);
const uint16_t kPlankJoint = Rgb565(96, 58, 28);
const uint16_t kIron = Rgb565(52, 52, 60);
const uint16_t kPassage = Rgb565(24, 18, 14);
const uint16_t kSplinter = Rgb565(120, 76, 36);

constexpr int kHalf = 20; // a cell's diamond is 40 by 20
constexpr int kLeafHeight = 18, kPostHeight = 28;
constexpr int kWidth = 2 * kHalf + 2, kPictureHeight = kHalf + kPostHeight + 6;

void Set(DemoPicture& p, int x, int y, uint16_t c) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = c;
}

// Fills the diamond of half width a centred at (cx, cy) raised by `lift` pixels; `shade` picks a
// pixel's colour from its offset to the centre.
template <typename Shade>
void Layer(DemoPicture& p, double cx, double cy, double a, int lift, Shade shade) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - (cy - lift);
            if (std::abs(dx) / a + std::abs(dy) / (a / 2.0) <= 1.0) Set(p, x, y, shade(dx, dy));
        }
}

// The face a block shows toward the outside of a gate of direction 0: its lower right.
bool OuterFace(double dx) {
    return dx >= 0;
}

// The leaves, shut: planks bound with iron on the outer face, the edge of the timber on the other.
void ShutLeaves(DemoPicture& p, double cx, double baseY) {
    for (int l = 0; l <= kLeafHeight; ++l)
        Layer(p, cx, baseY, kHalf, l, [l](double dx, double) {
            if (l == kLeafHeight) return kPlankJoint;
            if (!OuterFace(dx)) return kPlankSide;
            if (l == 5 || l == 13) return kIron;
            return int(dx) % 5 == 0 ? kPlankJoint : kPlank;
        });
}

// The passage floor between the posts: dark, with the smashed leaves on it when broken.
void Passage(DemoPicture& p, double cx, double baseY, bool broken) {
    Layer(p, cx, baseY, kHalf, 0, [](double, double) { return kPassage; });
    if (!broken) return;
    for (int l = 1; l <= 4; ++l)
        Layer(p, cx, baseY, kHalf - 3 * l, l, [l](double dx, double dy) {
            return (int(dx + 40) / 3 + int(dy + 20) + l) % 3 == 0 ? kSplinter : kPlankJoint;
        });
}

// A stone post with a flat top, narrower than the cell so the leaves show beside it.
void Post(DemoPicture& p, double cx, double baseY) {
    constexpr double a = kHalf - 4;
    for (int l = 0; l <= kPostHeight; ++l)
        Layer(p, cx, baseY, a, l, [l](double dx, double) {
            return l == kPostHeight ? kStoneTop : dx < 0 ? kStoneLeft : kStoneRight;
        });
}

democastle::Sprite Canvas() {
    democastle::Sprite s;
    s.picture = DemoPicture(kWidth, kPictureHeight);
    return s;
}

// The other diagonal: the same picture in the mirror, its outer face on the lower left.
void Mirror(DemoPicture& p) {
    for (int y = 0; y < p.height; ++y) {
        auto row = p.pixels.begin() + ptrdiff_t(y) * p.width;
        std::reverse(row, row + p.width);
    }
}

} // namespace

uint16_t LeafSprite(int direction, int state) {
    return uint16_t(kFirstGateSprite + direction * kStates + state);
}

uint16_t PostSprite(int direction) {
    return uint16_t(kFirstPost + direction);
}

democastle::Sprite GateSprite(uint16_t id) {
    if (id < kFirstGateSprite || id > kLastSprite) return {};
    democastle::Sprite s = Canvas();
    const double cx = kWidth / 2.0, baseY = kPictureHeight - kHalf / 2.0 - 1;
    int direction = 0;
    if (id >= kFirstPost) {
        direction = id - kFirstPost;
        Post(s.picture, cx, baseY);
    } else {
        direction = (id - kFirstGateSprite) / kStates;
        const int state = (id - kFirstGateSprite) % kStates;
        if (state == 0)
            ShutLeaves(s.picture, cx, baseY);
        else
            Passage(s.picture, cx, baseY, state == 2);
    }
    if (direction == 1) Mirror(s.picture);
    // The words reach from the cell diamond's bottom corner, 10 pixels below its centre.
    s.word0 = int32_t(cx);
    s.word1 = int32_t(baseY) + 10;
    return s;
}

void AddGateSprites(std::vector<democastle::Sprite>& sprites) {
    sprites.resize(kFirstGateSprite, democastle::Sprite{0, 0, DemoPicture(0, 0)});
    for (uint16_t id = kFirstGateSprite; id <= kLastSprite; ++id)
        sprites.push_back(GateSprite(id));
}

uint16_t YardOverlay(int along) {
    // The edge runs down the castle's other lower wall, over its bottom corner tower, to the
    // forecourt's side wall.
    return along == kPatternSize - 3 ? democastle::kTowerSprite : democastle::kWallSprite;
}

uint16_t GatewayOverlay(int direction, int state, int along) {
    return along == 0 || along == kPatternSize - 1 ? PostSprite(direction) : LeafSprite(direction, state);
}

std::vector<uint8_t> BarredMask(int direction, int state) {
    // Any castle does: the cells under the pattern lie alike from every castle's top cell.
    constexpr int kX = 20, kRow = 20;
    int32_t cx = 0, cy = 0;
    demogates::GateCentre(kX, kRow, direction, cx, cy);
    auto at = [](int u, int w, int column, int row) {
        int c = 0, r = 0;
        democastle::CastleCell(kX, kRow, u, w, c, r);
        return c == column && r == row;
    };
    const std::vector<democastle::ForecourtCell> forecourt = democastle::Forecourt(direction);
    const int line = democastle::CastleSide(0) + 1; // the forecourt's outer line, where the gate stands
    std::vector<uint8_t> mask(size_t(kPatternSize) * kPatternSize, 0);
    WalkDiamond(
        cx, 2 * cy, kPatternSize, [&](int32_t column, int32_t row, int32_t pos, int32_t, int32_t, int32_t) {
            for (const democastle::ForecourtCell& f : forecourt)
                if (f.blocks && at(f.u, f.w, column, row)) mask[size_t(pos)] = democastle::kBlocked;
            for (int along = democastle::kForecourtFirst; along <= democastle::kForecourtLast; ++along)
                if (at(direction == 0 ? line : along, direction == 0 ? along : line, column, row))
                    mask[size_t(pos)] = state == 0 ? democastle::kBlocked : 0;
        });
    return mask;
}

gamefiles::Bytes DoorCode() {
    gamefiles::Bytes b;
    demobytes::Put32(b, kDoorPatterns);
    // Every style shows the same gate: the castle templates' gates and those of a grown city take
    // other styles than the demo's own.
    for (int n = 0; n < kDoorPatterns; ++n) {
        const int direction = (n % 6) / kStates, state = n % kStates;
        const bool barred = n / 6 == kBarredStyle;
        demobytes::Put32(b, kPatternSize);
        // No rows of mask but the barred gate's: the stamp leaves the cells' obstacles as the map has
        // them; a hung gate's pieces are what block the way while it is shut.
        demobytes::Put32(b, barred ? kPatternSize : 0);
        // The lower outline in the stamp's order: each row's first cell (the lower-left edge), then
        // its last (the lower-right edge), the bottom corner once. A gate of direction 0 stands on
        // the lower-right edge, one of direction 1 on the lower-left.
        for (int k = 0; k < 2 * kPatternSize - 1; ++k) {
            const int along = k / 2;
            const bool bottom = k == 2 * kPatternSize - 2;
            const bool onGate = bottom || (k % 2 == 1) == (direction == 0);
            demobytes::Put32(b, onGate ? GatewayOverlay(direction, state, along) : YardOverlay(along));
        }
        if (barred)
            for (uint8_t m : BarredMask(direction, state))
                b.push_back(m);
    }
    return b;
}

} // namespace demogatepicture
