#include "DemoNationRamps.h"

#include "DemoPictures.h"

#include <algorithm>

namespace demoramps {

namespace {
constexpr int kHues[kNations][3] = {{160, 160, 160}, {230, 40, 30},  {40, 90, 235},  {40, 190, 60},
                                    {235, 210, 40},  {160, 60, 210}, {40, 200, 210}, {240, 130, 30},
                                    {235, 90, 170},  {140, 100, 60}, {20, 120, 110}, {120, 200, 40},
                                    {100, 40, 140},  {200, 60, 90},  {90, 140, 230}, {210, 200, 150}};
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
