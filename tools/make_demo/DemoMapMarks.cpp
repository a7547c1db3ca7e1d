#include "DemoMapMarks.h"

#include "DemoPictures.h"

#include "tools/gamefiles/GameFileWriters.h"

namespace demomarks {

namespace {

constexpr int kFrames = 4;

gamefiles::AniFrameSpec Spec(const DemoPicture& p) {
    std::vector<uint8_t> mask(p.pixels.size());
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = p.pixels[i] ? 255 : 0;
    return {0, 0, p.width, p.height, p.pixels, mask};
}

// Puffs of dust that rise and swell, frame by frame.
std::vector<uint8_t> Work() {
    std::vector<gamefiles::AniFrameSpec> frames;
    for (int f = 0; f < kFrames; ++f) {
        DemoPicture p(48, 40);
        const uint16_t dust = Rgb565(kDustRed, kDustGreen, kDustBlue);
        p.Disc(14, 30 - 3 * f, 5 + f, dust);
        p.Disc(32, 26 - 3 * f, 4 + f, dust);
        frames.push_back(Spec(p));
    }
    return gamefiles::AniFile(frames);
}

// A mark that blinks: shown on the even frames.
std::vector<uint8_t> Mark(bool yes) {
    std::vector<gamefiles::AniFrameSpec> frames;
    for (int f = 0; f < kFrames; ++f) {
        DemoPicture p(24, 24);
        if (f % 2 == 0) {
            const uint16_t c = yes ? Rgb565(40, 200, 40) : Rgb565(220, 30, 30);
            for (int i = 0; i < 20; ++i)
                if (yes) {
                    p.Fill(2 + i, i < 8 ? 12 + i : 28 - i, 5 + i, i < 8 ? 15 + i : 31 - i, c);
                } else {
                    p.Fill(2 + i, 2 + i, 5 + i, 5 + i, c);
                    p.Fill(19 - i, 2 + i, 22 - i, 5 + i, c);
                }
        }
        frames.push_back(Spec(p));
    }
    return gamefiles::AniFile(frames);
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> MapMarks() {
    return {{"Work.ani", Work()}, {"Ok.ani", Mark(true)}, {"No.ani", Mark(false)}};
}

} // namespace demomarks
