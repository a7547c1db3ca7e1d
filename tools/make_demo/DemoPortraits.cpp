/*
 * Draws numbered head-and-shoulders faces from flat shapes and serialises them into the two
 * portrait files. Face lays out its shapes on a 40-unit grid scaled to the requested size.
 * PortraitFile writes a stride word, then for each face three header words and its pixels, low
 * byte first. WritePortraits produces the small and medium files in turn.
 */
#include "DemoPortraits.h"

#include "DemoBytes.h"
#include "DemoPictures.h"

#include <fstream>
#include <utility>

namespace demoportraits {

namespace {

// Size 0 selects kSmall; any other size selects kMedium.
constexpr int kSmall = 30, kMedium = 40;

struct Look {
    int r, g, b;
};
// Face indexes these by different parts of its number: skin and background by n % 4, hair by (n /
// 2) % 4 and armour by (n / 4) % 4.
constexpr Look kSkins[4] = {{232, 190, 150}, {214, 170, 128}, {196, 150, 110}, {240, 204, 170}};
constexpr Look kHair[4] = {{30, 24, 20}, {70, 44, 26}, {110, 110, 110}, {20, 20, 40}};
constexpr Look kArmour[4] = {{150, 40, 36}, {40, 70, 150}, {60, 120, 70}, {130, 110, 50}};
constexpr Look kBacks[4] = {{60, 60, 70}, {80, 60, 50}, {50, 70, 80}, {70, 70, 50}};

uint16_t Of(const Look& l) {
    return Rgb565(l.r, l.g, l.b);
}

// A head and shoulders: the face's number picks skin, hair (or helmet), armour and background, and
// whether he wears a beard.
DemoPicture Face(int n, int size) {
    DemoPicture p(size, size, Of(kBacks[n % 4]));
    p.Gradient(Of(kBacks[n % 4]), Rgb565(20, 20, 24));
    const double s = size / 40.0;
    // Scales a 40-unit design coordinate and rounds it. At 30 pixels the head radius 10 becomes
    // int(7.5 + 0.5) = 8.
    auto px = [s](double v) { return int(v * s + 0.5); };
    const uint16_t armour = Of(kArmour[(n / 4) % 4]);
    // Shoulders.
    p.Disc(px(20), px(48), px(17), armour);
    // Filling to size rather than a scaled value keeps the shoulders reaching the bottom edge
    // whatever the rounding.
    p.Fill(px(8), px(36), px(32), size, armour);
    // Neck and head.
    const uint16_t skin = Of(kSkins[n % 4]);
    p.Fill(px(17), px(26), px(23), px(34), skin);
    p.Disc(px(20), px(19), px(10), skin);
    // Hair, or a helmet for every other face.
    const uint16_t hair = n % 2 == 0 ? Of(kHair[(n / 2) % 4]) : Rgb565(150, 150, 160);
    p.Fill(px(10), px(8), px(30), px(14), hair);
    if (n % 2 == 1) p.Fill(px(19), px(4), px(21), px(8), Rgb565(200, 40, 40)); // the helmet's plume
    // Eyes and mouth.
    const uint16_t ink = Rgb565(20, 16, 12);
    p.Fill(px(15), px(18), px(18), px(20), ink);
    p.Fill(px(22), px(18), px(25), px(20), ink);
    p.Fill(px(17), px(25), px(23), px(26), Rgb565(140, 60, 50));
    if ((n / 8) % 2 == 1) p.Fill(px(14), px(26), px(26), px(31), hair); // a beard
    // Drawn last so no shape covers the border.
    p.Frame(0, 0, size, size, 1, Rgb565(200, 170, 90));
    return p;
}

} // namespace

int32_t FaceOf(int32_t person) {
    // Negative numbers get face 0; others wrap, so 17 shows face 1.
    return person < 0 ? 0 : person % kFaces;
}

std::vector<uint8_t> PortraitFile(int size) {
    const int side = size == 0 ? kSmall : kMedium;
    // A 12-byte header plus 2 bytes per pixel: 1812 for 30 x 30 and 3212 for 40 x 40.
    const uint32_t stride = 12 + uint32_t(side) * uint32_t(side) * 2;
    std::vector<uint8_t> b;
    demobytes::Put32(b, stride);
    for (int n = 0; n < kFaces; ++n) {
        const DemoPicture p = Face(n, side);
        demobytes::Put32(b, uint32_t(side));
        demobytes::Put32(b, uint32_t(side));
        demobytes::Put32(b, 0);
        for (uint16_t v : p.pixels) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        }
    }
    return b;
}

bool WritePortraits() {
    for (const auto& [name, size] : {std::pair<const char*, int>{"head_s.pic", 0}, {"head_m.pic", 1}}) {
        const std::vector<uint8_t> bytes = PortraitFile(size);
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A failed open or write stops before the next file, leaving any earlier file in place.
        if (!out) return false;
    }
    return true;
}

} // namespace demoportraits
