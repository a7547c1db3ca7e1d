// How a gate of the demo's castles shows in a dumped frame: shut, open or broken.
#pragma once

#include "DemoGatePicture.h"
#include "PlayerRun.h"
#include "platform/PixelWidening.h"

namespace player {

// Of the gateway's pixels (its five cells of leaves) where the demo's picture of one state differs
// from another's, how many the frame shows as the first has them. The gate's centre cell has its
// centre at view pixel (cx, cy); its gateway is the line six steps down-right from it.
struct DoorMatch {
    int pixels = 0, matched = 0;
};

inline DoorMatch MatchGateway(const Frame& frame, int cx, int cy, int state, int other) {
    const democastle::Sprite s = demogatepicture::GateSprite(demogatepicture::LeafSprite(0, state));
    const democastle::Sprite o = demogatepicture::GateSprite(demogatepicture::LeafSprite(0, other));
    DoorMatch m;
    for (int along = 1; along + 1 < demogatepicture::kPatternSize; ++along) {
        // The cell six steps down-right and `along` down-left: 20 pixels right and 10 down a step
        // the one way, 20 left and 10 down the other. The words reach from the cell's bottom corner,
        // 10 pixels below its centre.
        const int x0 = cx + 20 * (6 - along), y0 = cy + 10 * (6 + along);
        const int left = x0 - s.word0, top = y0 + 10 - s.word1;
        for (int y = 0; y < s.picture.height; ++y)
            for (int x = 0; x < s.picture.width; ++x) {
                const size_t at = size_t(y) * size_t(s.picture.width) + size_t(x);
                const uint16_t p = s.picture.pixels[at];
                if (p == 0 || p == o.picture.pixels[at]) continue;
                const int fx = left + x, fy = top + y;
                if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
                const uint32_t w = platform::WidenPixel(p, 565);
                ++m.pixels;
                if (frame.At(fx, fy) == Rgb{uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)}) ++m.matched;
            }
    }
    return m;
}

} // namespace player
