#include "Program/FrontEndDrawing.h"

#include "engine/DisplayDevice.h"
#include "engine/PixelFormat.h"
#include "platform/FreshPages.h"
#include "platform/Surface.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Splits a pixel into 8-bit channels by the display's layout.
void Split(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
    if (PixelFormat == 555) {
        r = static_cast<uint8_t>((p >> 7) & 0xF8);
        g = static_cast<uint8_t>((p >> 2) & 0xF8);
    } else {
        r = static_cast<uint8_t>((p >> 8) & 0xF8);
        g = static_cast<uint8_t>((p >> 3) & 0xFC);
    }
    b = static_cast<uint8_t>((p & 0x1F) << 3);
}

// One step of a fade, dividing every 8-bit channel by `d`, as three small tables: the channels
// pack apart, so a pixel's result is its three fields' entries put together. Dividing each pixel's
// channels one by one cost a frame's time per step.
class FadeStep {
public:
    explicit FadeStep(int d) {
        const bool l555 = PixelFormat == 555;
        redShift_ = l555 ? 10 : 11;
        greenMask_ = l555 ? 31 : 63;
        for (uint32_t v = 0; v < 64; ++v) {
            uint8_t r, g, b;
            if (v < 32) {
                Split(static_cast<uint16_t>(v << redShift_), r, g, b);
                red_[v] = PackRgb16(static_cast<uint8_t>(r / d), 0, 0);
                Split(static_cast<uint16_t>(v), r, g, b);
                blue_[v] = PackRgb16(0, 0, static_cast<uint8_t>(b / d));
            }
            if (v <= greenMask_) {
                Split(static_cast<uint16_t>(v << 5), r, g, b);
                green_[v] = PackRgb16(0, static_cast<uint8_t>(g / d), 0);
            }
        }
    }

    uint16_t operator()(uint16_t p) const {
        return red_[(p >> redShift_) & 31] | green_[(p >> 5) & greenMask_] | blue_[p & 31];
    }

private:
    uint16_t red_[32] = {}, green_[64] = {}, blue_[32] = {};
    int redShift_ = 11;
    uint32_t greenMask_ = 63;
};

// The picture a fade-in starts from, kept from one fade to the next: every screen change fades in,
// and a fade must not take fresh memory each time.
std::vector<uint16_t>& FadeSource() {
    static std::vector<uint16_t> source;
    return source;
}

} // namespace

void FadeInFrame() {
    platform::Surface* back = GetBackSurface();
    if (!back) return;
    platform::DDSURFACEDESC2 desc;
    if (back->Lock(nullptr, &desc, platform::DDLOCK_WAIT) != platform::DD_OK) return;
    // The copy follows the surface: the editor's screen is larger than the game's.
    const int width = static_cast<int>(desc.dwWidth);
    const int height = static_cast<int>(desc.dwHeight);
    std::vector<uint16_t>& source = FadeSource();
    platform::ResizeWithPagesPresent(source, static_cast<size_t>(width) * height);
    auto* bits = static_cast<uint8_t*>(desc.lpSurface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(bits + static_cast<size_t>(y) * desc.lPitch);
        std::copy(row, row + width, source.data() + static_cast<size_t>(y) * width);
    }
    back->Unlock(nullptr);
    for (int d = 10; d >= 1; --d) {
        if (back->Lock(nullptr, &desc, platform::DDLOCK_WAIT) != platform::DD_OK) return;
        const FadeStep step(d);
        bits = static_cast<uint8_t*>(desc.lpSurface);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(bits + static_cast<size_t>(y) * desc.lPitch);
            const uint16_t* from = source.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x)
                row[x] = step(from[x]);
        }
        back->Unlock(nullptr);
        PresentFrontEnd();
    }
}

void FadeOutScreen() {
    platform::Surface* back = GetBackSurface();
    if (!back) return;
    for (int d = 2; d <= 10; ++d) {
        platform::DDSURFACEDESC2 desc;
        if (back->Lock(nullptr, &desc, platform::DDLOCK_WAIT) != platform::DD_OK) return;
        const FadeStep step(d);
        auto* bits = static_cast<uint8_t*>(desc.lpSurface);
        for (uint32_t y = 0; y < desc.dwHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(bits + static_cast<size_t>(y) * desc.lPitch);
            for (uint32_t x = 0; x < desc.dwWidth; ++x)
                row[x] = d == 10 ? 0 : step(row[x]);
        }
        back->Unlock(nullptr);
        PresentFrontEnd();
    }
}
