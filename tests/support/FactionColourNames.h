#pragma once
// What the network room's colour names promise: the faction window's rows in order, each with the
// colour its name names, so that a test can tell a swatch from the picture it is drawn in.
#include <algorithm>

namespace testsupport {

// A colour's hue in degrees (0 red, 120 green, 240 blue), its saturation and its value, 0 to 1.
struct Hsv {
    double h, s, v;
};
inline Hsv ToHsv(int red, int green, int blue) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    double h = 0;
    if (d > 0) {
        if (max == r)
            h = 60 * (g - b) / d;
        else if (max == g)
            h = 120 + 60 * (b - r) / d;
        else
            h = 240 + 60 * (r - g) / d;
    }
    return {h < 0 ? h + 360 : h, max > 0 ? d / max : 0, max};
}

// What a colour name promises: its hue between `from` and `to` degrees (through 0 when `from` is
// the larger), and at least or at most so much saturation and value.
struct NamedColour {
    const char* name;
    double from, to;
    double minS = 0.5, maxS = 1, minV = 0.3, maxV = 1;
    bool Holds(int r, int g, int b) const {
        const Hsv x = ToHsv(r, g, b);
        const bool hue = from <= to ? x.h >= from && x.h <= to : x.h >= from || x.h <= to;
        return hue && x.s >= minS && x.s <= maxS && x.v >= minV && x.v <= maxV;
    }
};

inline constexpr NamedColour kFactionColours[16] = {
    {"藍色 blue", 200, 250},
    {"紅色 red", 345, 15},
    {"綠色 green", 100, 150},
    {"紫色 purple", 260, 300},
    {"橙色 orange", 15, 45},
    {"藍綠色 blue-green", 165, 200},
    {"黃色 yellow", 45, 70},
    {"桃紅色 peach", 300, 345},
    {"黃綠色 yellow-green", 65, 100},
    {"灰色 grey", 0, 360, 0, 0.1},
    {"亮綠色 bright green", 100, 150, 0.5, 1, 0.8},
    {"緋褪色 faded scarlet", 345, 15, 0.3, 0.7},
    {"淺藍色 light blue", 190, 240, 0.2, 0.6, 0.8},
    {"湛藍色 azure", 195, 235, 0.7},
    {"紅紫色 red-purple", 300, 345},
    {"膚色 skin", 15, 45, 0.2, 0.5, 0.8},
};

} // namespace testsupport
