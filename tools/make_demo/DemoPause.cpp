#include "DemoPause.h"

#include "DemoPictures.h"

#include <cstdint>
#include <vector>

namespace {

// The map view's part of the screen: the panels below it stay as they are.
constexpr int kWidth = 800, kHeight = 560;
constexpr int kBannerLeft = 220, kBannerTop = 230, kBannerRight = 580, kBannerBottom = 330;
// How much of the dark veil covers the map, out of 255.
constexpr uint8_t kVeil = 110;

} // namespace

gamefiles::Bytes PausePicture() {
    DemoPicture picture(kWidth, kHeight);
    std::vector<uint8_t> mask(size_t(kWidth) * kHeight, kVeil);
    DemoPicture banner(kBannerRight - kBannerLeft, kBannerBottom - kBannerTop, Rgb565(40, 24, 20));
    banner.Frame(0, 0, banner.width, banner.height, 3, Rgb565(230, 190, 90));
    banner.CentredText(0, 14, banner.width, 56, "PAUSED", 4, Rgb565(255, 231, 181));
    banner.CentredText(0, 64, banner.width, 88, "PRESS P TO GO ON", 2, Rgb565(255, 231, 181));
    for (int y = 0; y < banner.height; ++y)
        for (int x = 0; x < banner.width; ++x) {
            const size_t at = size_t(kBannerTop + y) * kWidth + size_t(kBannerLeft + x);
            picture.pixels[at] = banner.pixels[size_t(y) * size_t(banner.width) + size_t(x)];
            mask[at] = 255;
        }
    return gamefiles::AniFile({{0, 0, kWidth, kHeight, picture.pixels, mask}});
}
