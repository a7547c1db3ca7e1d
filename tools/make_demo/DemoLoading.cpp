#include "DemoLoading.h"

#include "DemoPictures.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
// Where the game draws the bar: 253 columns from x 273, rows 447 to 467.
constexpr int kBarLeft = 273, kBarTop = 447, kBarRight = 273 + 253, kBarBottom = 468;

const uint16_t kGold = Rgb565(230, 190, 90);
const uint16_t kCaption = Rgb565(250, 230, 180);

DemoPicture Background() {
    // The dusk of the demo's other screens, with its double border.
    DemoPicture p(kWidth, kHeight);
    p.Gradient(Rgb565(24, 28, 60), Rgb565(90, 40, 30));
    p.Frame(0, 0, kWidth, kHeight, 6, kGold);
    p.Frame(10, 10, kWidth - 10, kHeight - 10, 2, Rgb565(150, 110, 50));
    p.CentredText(0, 180, kWidth, 260, "KARDOL", 8, kGold);
    p.CentredText(0, 380, kWidth, 420, "LOADING", 2, kCaption);
    // The trough: a gold rim two pixels outside the bar, dark inside.
    p.Fill(kBarLeft - 4, kBarTop - 4, kBarRight + 4, kBarBottom + 4, Rgb565(20, 14, 12));
    p.Frame(kBarLeft - 4, kBarTop - 4, kBarRight + 4, kBarBottom + 4, 2, kGold);
    return p;
}

} // namespace

gamefiles::Bytes LoadingPicture() {
    const DemoPicture empty = Background();
    DemoPicture filled = Background();
    // A bar lit from above: pale gold at its top row, deep amber at its foot.
    for (int y = kBarTop; y < kBarBottom; ++y) {
        const int t = y - kBarTop, span = kBarBottom - 1 - kBarTop;
        const uint16_t colour = Rgb565(250 - 60 * t / span, 226 - 110 * t / span, 130 - 100 * t / span);
        filled.Fill(kBarLeft, y, kBarRight, y + 1, colour);
    }
    const std::vector<uint8_t> opaque(size_t(kWidth) * kHeight, 255);
    return gamefiles::AniFile(
        {{0, 0, kWidth, kHeight, empty.pixels, opaque}, {0, 0, kWidth, kHeight, filled.pixels, opaque}});
}
