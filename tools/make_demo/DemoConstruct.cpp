#include "DemoConstruct.h"

#include "DemoNationRamps.h"
#include "DemoPictures.h"

#include <algorithm>
#include <cstdlib>

namespace democonstruct {

namespace {

constexpr int kWidth = 240, kHeight = 200, kKinds = 23;
// The building stands on the footprint's middle: its base diamond's bottom corner here.
constexpr int kBaseX = 120, kBaseY = 150;

// Short names on the building's sign, by kind (farm, granary, market, guild, temple, altar, the
// three military lines of three grades, the four special lines of two).
const char* const kSigns[kKinds] = {"FARM",  "GRANARY", "MARKET", "GUILD",  "TEMPLE", "ALTAR",
                                    "FOOT",  "DRILL",   "BLADES", "HORSE",  "STABLE", "FORGE",
                                    "BOWS",  "RANGE",   "XBOWS",  "MARINE", "BOATS",  "RATTAN",
                                    "WEAVE", "OXEN",    "ELEPH",  "BANDIT", "RIDING"};

// A block on a diamond base of half-width a: the left face darker, the right lighter, a hipped
// roof on top.
void House(DemoPicture& p, int a, int wall, uint16_t roof, uint16_t roofLight) {
    const uint16_t left = Rgb565(190, 170, 130), right = Rgb565(230, 215, 175);
    for (int dx = -a; dx <= a; ++dx) {
        // The base's lower edge at this column, then the wall straight up.
        const int bottom = kBaseY - std::abs(dx) / 2;
        p.Fill(kBaseX + dx, bottom - wall, kBaseX + dx + 1, bottom, dx < 0 ? left : right);
    }
    // The roof: diamonds shrinking as they rise.
    const int eaves = kBaseY - wall - a / 2;
    for (int l = 0; l < a / 2 + 4; ++l) {
        const int half = a + 6 - 2 * l;
        if (half <= 0) break;
        for (int dx = -half; dx <= half; ++dx) {
            const int depth = (half - std::abs(dx)) / 2;
            p.Fill(kBaseX + dx, eaves - l - depth, kBaseX + dx + 1, eaves - l + depth + 1,
                   dx < 0 ? roof : roofLight);
        }
    }
}

// A pennant on a pole over the roof's peak, in the owner-mark colours: the game paints it in the
// colours of whoever holds the building.
void OwnerFlag(DemoPicture& p, int peak) {
    const int top = peak - 20;
    p.Fill(kBaseX, top, kBaseX + 2, peak + 1, Rgb565(70, 45, 25));
    p.Fill(kBaseX + 2, top, kBaseX + 18, top + 5, demoramps::Mark(demoramps::kHueEntry));
    p.Fill(kBaseX + 2, top + 5, kBaseX + 14, top + 9, demoramps::Mark(demoramps::kHueEntry - 2));
}

// A building as it stands finished; the construction frames leave out the owner's flag, which the
// game does not recolour there.
DemoPicture Building(int kind, bool flag = false) {
    DemoPicture p(kWidth, kHeight);
    if (kind == 0) {
        // A farm: furrowed fields and a hut.
        for (int row = 0; row < 8; ++row)
            p.Fill(kBaseX - 80 + row * 4, kBaseY - 40 + row * 6, kBaseX + 80 - row * 4, kBaseY - 37 + row * 6,
                   row % 2 ? Rgb565(150, 110, 60) : Rgb565(110, 170, 60));
        House(p, 20, 16, Rgb565(170, 140, 70), Rgb565(210, 180, 100));
    } else {
        // The roof's colour tells the lines apart: red for the city's own buildings, then the
        // infantry, cavalry, archer and special lines.
        const int line = kind < 6 ? 0 : kind < 15 ? 1 + (kind - 6) / 3 : 4;
        const uint16_t roofs[5][2] = {{Rgb565(128, 44, 32), Rgb565(176, 70, 44)},
                                      {Rgb565(40, 70, 130), Rgb565(70, 110, 180)},
                                      {Rgb565(120, 90, 30), Rgb565(180, 140, 50)},
                                      {Rgb565(40, 110, 60), Rgb565(70, 160, 90)},
                                      {Rgb565(90, 50, 110), Rgb565(140, 80, 160)}};
        House(p, 44, 34, roofs[line][0], roofs[line][1]);
        // The roof's highest row: eaves 34 + 22 above the base, then 24 steps and one of depth.
        if (flag) OwnerFlag(p, kBaseY - 34 - 22 - 25);
    }
    // The sign over the door.
    const int w = DemoPicture::TextWidth(kSigns[kind], 1) + 6;
    p.Fill(kBaseX - w / 2, kBaseY - 26, kBaseX - w / 2 + w, kBaseY - 14, Rgb565(60, 30, 20));
    p.CentredText(kBaseX - w / 2, kBaseY - 26, kBaseX - w / 2 + w, kBaseY - 14, kSigns[kind], 1,
                  Rgb565(250, 230, 180));
    return p;
}

// The footprint of a finished building: the size of the diamond a site clears.
constexpr int kFootprint = 4;

} // namespace

std::vector<BuildingSprite> BuildingSprites() {
    std::vector<BuildingSprite> sprites;
    for (int kind = 1; kind < kKinds; ++kind) {
        const DemoPicture full = Building(kind, true);
        // Cropped to what is drawn; its base's bottom corner stands on the footprint's.
        int left = kWidth, top = kHeight, right = 0, bottom = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (full.pixels[size_t(y) * kWidth + size_t(x)]) {
                    left = std::min(left, x), right = std::max(right, x + 1);
                    top = std::min(top, y), bottom = std::max(bottom, y + 1);
                }
        DemoPicture p(right - left, bottom - top);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                p.pixels[size_t(y - top) * size_t(p.width) + size_t(x - left)] =
                    full.pixels[size_t(y) * kWidth + size_t(x)];
        sprites.push_back({kBaseX - left, kBaseY - top, p});
    }
    return sprites;
}

gamefiles::Bytes ConstructionCode(uint16_t firstSprite) {
    auto put32 = [](gamefiles::Bytes& b, uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            b.push_back(uint8_t(v >> shift));
    };
    gamefiles::Bytes b;
    put32(b, kKinds);
    put32(b, 0); // pattern 0: the farm has its own
    for (int kind = 1; kind < kKinds; ++kind) {
        put32(b, kFootprint);
        put32(b, 1);
        // The lower outline's cells, the last the bottom corner: only that one shows the building.
        for (int n = 0; n < 2 * kFootprint - 1; ++n)
            put32(b, n == 2 * kFootprint - 2 ? uint32_t(firstSprite + kind - 1) : 0xFFFFu);
        for (int n = 0; n < kFootprint; ++n)
            b.push_back(1);
    }
    return b;
}

gamefiles::Bytes ConstructAnimation() {
    std::vector<gamefiles::AniFrameSpec> frames;
    for (int kind = 0; kind < kKinds; ++kind) {
        const DemoPicture p = Building(kind);
        std::vector<uint8_t> mask(p.pixels.size());
        std::transform(p.pixels.begin(), p.pixels.end(), mask.begin(),
                       [](uint16_t px) { return uint8_t(px ? 255 : 0); });
        frames.push_back({0, 0, kWidth, kHeight, p.pixels, mask});
    }
    return gamefiles::AniFile(frames);
}

} // namespace democonstruct
