#include "DemoMapMarks.h"

#include "DemoPictures.h"

#include "tools/gamefiles/GameFileWriters.h"

namespace demomarks {

namespace {

constexpr int kFrames = 4;
constexpr int kMarkFrames = 10;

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

// A mark over a unit that swells a little as it plays: each frame draws its strokes a pixel or two
// thick.
template <typename Strokes>
std::vector<uint8_t> Mark(Strokes strokes) {
    std::vector<gamefiles::AniFrameSpec> frames;
    for (int f = 0; f < kMarkFrames; ++f) {
        DemoPicture p(28, 28);
        strokes(p, 2 + f % 2);
        frames.push_back(MaskedFrame(p));
    }
    return gamefiles::AniFile(frames);
}

// A green tick over the unit a sub-castle's command was given on.
std::vector<uint8_t> Tick() {
    const uint16_t green = Rgb565(kTickRed, kTickGreen, kTickBlue);
    return Mark([green](DemoPicture& p, int w) {
        // The short stroke down to the foot, then the long one up to the right.
        for (int i = 0; i < 7; ++i)
            p.Fill(3 + i, 13 + i, 3 + i + w, 13 + i + w, green);
        for (int i = 0; i < 15; ++i)
            p.Fill(10 + i, 19 - i, 10 + i + w, 19 - i + w, green);
    });
}

// A red cross over a unit that refuses a sub-castle's command, in the tick's size and beat.
std::vector<uint8_t> Cross() {
    const uint16_t red = Rgb565(kCrossRed, kCrossGreen, kCrossBlue);
    return Mark([red](DemoPicture& p, int w) {
        for (int i = 0; i < 19; ++i) {
            p.Fill(4 + i, 4 + i, 4 + i + w, 4 + i + w, red);
            p.Fill(22 - i, 4 + i, 22 - i + w, 4 + i + w, red);
        }
    });
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> MapMarks() {
    return {{"Work.ani", Work()}, {"Ok.ani", Tick()}, {"No.ani", Cross()}};
}

} // namespace demomarks
