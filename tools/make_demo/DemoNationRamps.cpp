#include "DemoNationRamps.h"

#include "DemoPictures.h"

#include <algorithm>

namespace demoramps {

namespace {
// Nation n is the colour a network room names faction n by: blue, red, green, purple, orange,
// blue-green, yellow, peach, yellow-green, grey, bright green, faded scarlet, light blue, azure,
// red-purple, skin. Row 0 belongs to no nation.
constexpr int kHues[kNations][3] = {
    {160, 160, 160}, {40, 90, 235},   {230, 40, 30},  {40, 190, 60},  {160, 60, 210},  {240, 130, 30},
    {40, 200, 210},  {235, 210, 40},  {235, 90, 170}, {170, 210, 40}, {120, 120, 120}, {60, 230, 80},
    {200, 90, 90},   {130, 180, 240}, {30, 110, 200}, {200, 40, 140}, {235, 185, 145}};
} // namespace

std::array<uint8_t, 3> Rgb(int nation, int entry) {
    nation = std::clamp(nation, 0, kNations - 1);
    entry = std::clamp(entry, 0, kEntries - 1);
    std::array<uint8_t, 3> rgb{};
    for (int k = 0; k < 3; ++k) {
        const int hue = kHues[nation][k];
        const int v = entry <= kHueEntry ? hue * (entry + 1) * (entry + 1) / 64
                                         : hue + (255 - hue) * (entry - kHueEntry) / 12;
        rgb[size_t(k)] = uint8_t(v);
    }
    return rgb;
}

uint16_t Pixel(int nation, int entry) {
    const auto c = Rgb(nation, entry);
    return Rgb565(c[0], c[1], c[2]);
}

} // namespace demoramps
