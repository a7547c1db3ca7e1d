/*
 * Draws the demo's item and skill icons as 16-bit pictures. Each icon starts as a framed tile, and
 * a Pen scales shapes laid out on a 32-unit grid to the tile's pixel size. ItemIcon chooses a
 * drawing from the icon's offset past kDemoFirstItemIcon, and draws a soldier for any icon from
 * kDemoIconCount - 19 on. SkillIcon chooses from the class and slot it derives from the icon
 * number. The shape functions draw only through the Pen, which holds a reference to the picture,
 * so that picture must outlive the Pen.
 */
#include "DemoIcons.h"

#include "DemoUnitPanels.h"

#include <cmath>
#include <cstdlib>

namespace demoicons {

namespace {

const uint16_t kSteel = Rgb565(200, 205, 215), kWood = Rgb565(140, 90, 40), kGoldCoin = Rgb565(240, 200, 60);
const uint16_t kTileBack = Rgb565(50, 40, 36);
const uint16_t kDark = Rgb565(30, 24, 20), kLeather = Rgb565(150, 100, 60), kRed = Rgb565(200, 40, 30);

// Drawn on a 32-unit grid and scaled to the icon's size.
struct Pen {
    DemoPicture& p;
    double s;
    // Grid units become pixels by rounding: at size 48 the scale is 1.5, so 11 units is 16.5,
    // which lround takes to 17.
    int X(double v) const { return int(std::lround(v * s)); }
    void Box(double l, double t, double r, double b, uint16_t c) const { p.Fill(X(l), X(t), X(r), X(b), c); }
    void Dot(double x, double y, double radius, uint16_t c) const {
        // The radius is kept to at least one pixel, so small icons still show fine dots such as
        // the bow's.
        p.Disc(X(x), X(y), std::max(1, X(radius)), c);
    }
    // A stroke from (x0, y0) to (x1, y1) of the given width.
    void Line(double x0, double y0, double x1, double y1, double width, uint16_t c) const {
        // Squares are stamped at twice as many steps as the stroke is long in pixels, so the
        // stamps overlap with no gaps. The sword's blade at size 32 is about 22.6 long, which
        // rounds to 23, giving 46 steps.
        const int steps = std::max(1, X(std::hypot(x1 - x0, y1 - y0)) * 2);
        for (int i = 0; i <= steps; ++i) {
            const double x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
            const int w = std::max(1, X(width));
            // Each stamp is a w by w square around the point. Integer halving puts an even width's
            // extra pixel below and right: for w = 4 it covers X - 2 to X + 2.
            p.Fill(X(x) - w / 2, X(y) - w / 2, X(x) - w / 2 + w, X(y) - w / 2 + w, c);
        }
    }
};

DemoPicture Tile(int size, uint16_t back) {
    DemoPicture p(size, size, back);
    // The rim is one pixel wide at every size; it is not scaled with the Pen.
    p.Frame(0, 0, size, size, 1, Rgb565(230, 190, 90));
    return p;
}

void Sword(const Pen& d) {
    d.Line(8, 24, 24, 8, 3, kSteel);
    d.Line(7, 19, 13, 25, 2.5, kGoldCoin); // guard
    d.Line(4, 28, 9, 23, 3, kWood);        // grip
}
void Spear(const Pen& d) {
    d.Line(5, 27, 23, 9, 2, kWood);
    d.Line(22, 10, 28, 4, 4, kSteel);
    d.Dot(12, 20, 2, kRed); // tassel
}
void Bow(const Pen& d) {
    // 21 dots every 6 degrees on a radius-14 arc around (10, 16). Its ends at ±60 degrees land at
    // x = 10 + 14 × 0.5 = 17, the column where the string is drawn.
    for (int a = -60; a <= 60; a += 6) {
        const double r = a * 3.14159 / 180;
        d.Dot(10 + 14 * std::cos(r), 16 + 14 * std::sin(r), 1.2, kWood);
    }
    d.Line(17, 4, 17, 28, 1, Rgb565(240, 240, 220)); // string
    d.Line(6, 16, 26, 16, 1.5, kSteel);              // arrow
}
void Cap(const Pen& d) {
    d.Dot(16, 19, 10, kLeather);
    // Background colour covers the disc's lower part, leaving a dome; the brim is drawn over the
    // cut.
    d.Box(4, 20, 28, 31, kTileBack);
    d.Box(3, 19, 29, 23, Rgb565(110, 70, 40));
    d.Dot(16, 9, 2, kRed);
}
void Coat(const Pen& d) {
    d.Box(9, 8, 23, 27, Rgb565(120, 130, 150));
    d.Box(4, 8, 9, 18, Rgb565(120, 130, 150));
    d.Box(23, 8, 28, 18, Rgb565(120, 130, 150));
    // Scales sit at x and y 10, 14, 18 and 22, a 4 by 4 grid.
    for (int y = 10; y < 26; y += 4)
        for (int x = 10; x < 23; x += 4)
            d.Box(x, y, x + 3, y + 2, kSteel); // scales
}
void Charm(const Pen& d) {
    d.Line(16, 3, 16, 10, 1, kRed);
    d.Dot(16, 18, 8, Rgb565(60, 170, 110));
    d.Dot(16, 18, 3, Rgb565(20, 70, 40));
}
void Drum(const Pen& d) {
    d.Box(6, 10, 26, 24, kRed);
    d.Box(6, 8, 26, 11, Rgb565(230, 210, 170));
    d.Box(6, 23, 26, 26, Rgb565(230, 210, 170));
    d.Line(20, 4, 28, 10, 2, kWood);
}
void Pouch(const Pen& d, int coins) {
    d.Dot(16, 20, 9, kLeather);
    d.Line(12, 9, 20, 9, 3, kLeather);
    for (int k = 0; k < coins; ++k)
        d.Dot(10 + 6 * k, 27, 2.5, kGoldCoin);
}
void Chest(const Pen& d) {
    d.Box(5, 12, 27, 27, kWood);
    d.Box(5, 16, 27, 18, kGoldCoin);
    d.Box(14, 14, 18, 20, kGoldCoin);
    d.Dot(11, 10, 3, kGoldCoin);
    d.Dot(19, 9, 3, kGoldCoin);
}
void Sack(const Pen& d) {
    d.Dot(16, 20, 10, Rgb565(210, 190, 140));
    d.Line(12, 8, 20, 8, 3, Rgb565(210, 190, 140));
    d.Line(11, 20, 21, 20, 1, kWood);
    d.Dot(16, 16, 2, Rgb565(240, 230, 120)); // grain
}
void Cart(const Pen& d) {
    d.Box(4, 10, 28, 20, kWood);
    d.Dot(10, 24, 5, kDark);
    d.Dot(10, 24, 2, kWood);
    d.Dot(22, 24, 5, kDark);
    d.Dot(22, 24, 2, kWood);
    d.Dot(12, 9, 4, Rgb565(210, 190, 140));
    d.Dot(20, 9, 4, Rgb565(210, 190, 140));
}
void Potion(const Pen& d) {
    d.Dot(16, 20, 9, Rgb565(60, 150, 60));
    d.Box(13, 5, 19, 13, Rgb565(180, 200, 210));
    d.Box(12, 3, 20, 6, kWood);
    d.Dot(13, 18, 2, Rgb565(160, 230, 160));
}
// A waiting soldier: helmet, red coat and spear.
void Soldier(const Pen& d) {
    d.Dot(14, 8, 4, Rgb565(230, 200, 160));
    d.Box(10, 3, 18, 6, kSteel);
    d.Box(9, 13, 19, 23, kRed);
    d.Box(10, 23, 13, 30, kDark);
    d.Box(15, 23, 18, 30, kDark);
    d.Line(23, 2, 23, 30, 1.5, kWood);
    d.Line(23, 1, 23, 5, 3, kSteel);
}
// Thunder: a drum under a bolt.
void Thunder(const Pen& d) {
    d.Box(7, 17, 25, 28, kRed);
    d.Box(7, 15, 25, 18, Rgb565(230, 210, 170));
    d.Line(18, 2, 12, 10, 2.5, Rgb565(255, 240, 120));
    d.Line(12, 10, 20, 10, 2.5, Rgb565(255, 240, 120));
    d.Line(20, 10, 14, 16, 2.5, Rgb565(255, 240, 120));
}
// Fire rain: drops of flame falling.
void FireRain(const Pen& d) {
    for (int k = 0; k < 3; ++k) {
        // Drops at x 8, 16 and 24, the middle one 6 units lower.
        const double x = 8 + 8 * k, y = 10 + 6 * (k % 2);
        d.Dot(x, y + 6, 4, Rgb565(240, 120, 20));
        d.Line(x, y - 4, x, y + 4, 3, Rgb565(250, 200, 60));
    }
}
// Any other skill: a star in its class's colour.
void Star(const Pen& d, uint16_t colour) {
    for (int k = 0; k < 5; ++k) {
        // Spokes start at minus half pi, which is straight up because y grows downward, and are 72
        // degrees apart.
        const double a = -1.5708 + k * 2 * 3.14159 / 5;
        d.Line(16, 16, 16 + 12 * std::cos(a), 16 + 12 * std::sin(a), 3, colour);
    }
    d.Dot(16, 16, 4, Rgb565(250, 240, 200));
}

} // namespace

DemoPicture ItemIcon(int icon, int size) {
    DemoPicture p = Tile(size, kTileBack);
    const Pen d{p, size / 32.0};
    // This test comes before the switch, so soldier icons never reach the item drawings.
    if (icon >= kDemoIconCount - 19) {
        Soldier(d);
        return p;
    }
    // The item table's icons from the first: sword, cap, spear, bow, coat, charm, drum, the two
    // gold and the two food bags, the potion; any later icon is a pouch.
    switch (icon - kDemoFirstItemIcon) {
    case 0:
        Sword(d);
        break;
    case 1:
        Cap(d);
        break;
    case 2:
        Spear(d);
        break;
    case 3:
        Bow(d);
        break;
    case 4:
        Coat(d);
        break;
    case 5:
        Charm(d);
        break;
    case 6:
        Drum(d);
        break;
    case 7:
        Pouch(d, 1);
        break;
    case 8:
        Chest(d);
        break;
    case 9:
        Sack(d);
        break;
    case 10:
        Cart(d);
        break;
    case 11:
        Potion(d);
        break;
    default:
        Pouch(d, 3);
    }
    return p;
}

DemoPicture SkillIcon(int icon, int size) {
    // The level is ignored here. Icon 41 gives class 1, slot 0 (thunder); icon 9 gives class 2,
    // slot 0 (fire rain).
    const int cls = (icon - 1) % 40 / 8 + 1, slot = (icon - 1) % 8;
    // For class 1 this is (100, 170, 115).
    const uint16_t classColour = Rgb565(60 + 40 * cls, 200 - 30 * cls, 90 + 25 * (cls % 3));
    DemoPicture p = Tile(size, Rgb565(24, 30, 56));
    const Pen d{p, size / 32.0};
    if (slot == 0 && cls == 1)
        Thunder(d);
    else if (slot == 0 && cls == 2)
        FireRain(d);
    else
        Star(d, classColour);
    return p;
}

} // namespace demoicons
