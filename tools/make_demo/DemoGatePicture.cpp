#include "DemoGatePicture.h"

#include "DemoBytes.h"

#include <algorithm>
#include <cmath>

namespace demogatepicture {

namespace {

constexpr int kDoorPatterns = 48; // the table the game reads: style * 6 + direction * 3 + state
constexpr int kStates = 3;        // shut, open, broken

const uint16_t kStoneLeft = Rgb565(112, 106, 96);
const uint16_t kStoneRight = Rgb565(150, 142, 126);
const uint16_t kStoneTop = Rgb565(196, 190, 172);
const uint16_t kPlank = Rgb565(150, 96, 46);
const uint16_t kPlankJoint = Rgb565(96, 58, 28);
const uint16_t kIron = Rgb565(52, 52, 60);
const uint16_t kPassage = Rgb565(24, 18, 14);
const uint16_t kSplinter = Rgb565(120, 76, 36);

constexpr int kHalf = 20, kHeight = 30;
constexpr int kWidth = 2 * kHalf + 2, kPictureHeight = kHalf + kHeight + 2;

void Set(DemoPicture& p, int x, int y, uint16_t c) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = c;
}

// The gatehouse's block on its cell's diamond: two stone faces and a flat top.
void Block(DemoPicture& p, double cx, double baseY) {
    for (int l = 0; l <= kHeight; ++l)
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - (baseY - l);
                if (std::abs(dx) / kHalf + std::abs(dy) / (kHalf / 2.0) > 1.0) continue;
                Set(p, x, y, l == kHeight ? kStoneTop : dx < 0 ? kStoneLeft : kStoneRight);
            }
}

// The doorway in the lower-right face, which looks out of the castle.
void Door(DemoPicture& p, double cx, double baseY, int state) {
    for (int x = int(cx) + 4; x <= int(cx) + 16; ++x) {
        const double bottom = baseY + (kHalf / 2.0) * (1.0 - (x + 0.5 - cx) / kHalf);
        for (int y = 0; y < p.height; ++y) {
            const double up = bottom - (y + 0.5);
            if (up < 0 || up > 20) continue;
            const int across = x - int(cx) - 4;
            uint16_t c = kPassage;
            if (state == 0)
                c = up > 17 || across % 4 == 0        ? kPlankJoint
                    : (int(up) == 5 || int(up) == 13) ? kIron
                                                      : kPlank;
            else if (state == 2 && up < 6 - (across * 7) % 5)
                c = across % 2 ? kSplinter : kPlankJoint; // the smashed leaves lie in the gateway
            Set(p, x, y, c);
        }
    }
}

} // namespace

democastle::Sprite GateSprite(int direction, int state) {
    democastle::Sprite s;
    s.picture = DemoPicture(kWidth, kPictureHeight);
    const double cx = kWidth / 2.0, baseY = kPictureHeight - kHalf / 2.0 - 1;
    Block(s.picture, cx, baseY);
    Door(s.picture, cx, baseY, state);
    if (direction == 1)
        // The other diagonal: the same gatehouse seen in the mirror, its door in the lower-left face.
        for (int y = 0; y < s.picture.height; ++y) {
            auto row = s.picture.pixels.begin() + ptrdiff_t(y) * s.picture.width;
            std::reverse(row, row + s.picture.width);
        }
    // The words reach from the cell diamond's bottom corner, 10 pixels below its centre.
    s.word0 = int32_t(cx);
    s.word1 = int32_t(baseY) + 10;
    return s;
}

void AddGateSprites(std::vector<democastle::Sprite>& sprites) {
    sprites.resize(kFirstGateSprite, democastle::Sprite{0, 0, DemoPicture(0, 0)});
    for (int direction = 0; direction < 2; ++direction)
        for (int state = 0; state < kStates; ++state)
            sprites.push_back(GateSprite(direction, state));
}

gamefiles::Bytes DoorCode() {
    gamefiles::Bytes b;
    demobytes::Put32(b, kDoorPatterns);
    // Every style shows the same gatehouse: the castle templates' gates and those of a grown city
    // take other styles than the demo's own.
    for (int n = 0; n < kDoorPatterns; ++n) {
        demobytes::Put32(b, 1); // width: the centre cell alone
        // No rows of mask: the stamp leaves the cell's obstacle as the map has it, wall or ground;
        // the gate's pieces are what block the way while it is shut.
        demobytes::Put32(b, 0);
        demobytes::Put32(b, kFirstGateSprite + uint32_t(n % (2 * kStates)));
    }
    return b;
}

} // namespace demogatepicture
