#include "DemoMapMarks.h"

#include "DemoPictures.h"

#include "tools/gamefiles/GameFileWriters.h"

namespace demomarks {

namespace {

constexpr int kFrames = 4;

gamefiles::AniFrameSpec MaskedFrame(const DemoPicture& p) {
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
        frames.push_back(MaskedFrame(p));
    }
    return gamefiles::AniFile(frames);
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> MapMarks() {
    return {{"Work.ani", Work()}};
}

} // namespace demomarks
