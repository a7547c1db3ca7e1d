#include "DemoMovies.h"

#include "DemoAviWriter.h"
#include "DemoPictures.h"

#include <algorithm>

namespace demomovies {

namespace {

// Each movie fills its place on the 800 x 600 screen: the banner and its matte play at (150, 136),
// the sky after a won or lost act at (50, 85). Their frames are stored whole, so they are few; a slow
// rate gives each three seconds, long enough to read who won.
constexpr uint32_t kFrames = 9, kRate = 3;
constexpr int32_t kWidth = 500, kHeight = 328;
constexpr uint32_t kSkyFrames = 6, kSkyRate = 2;
constexpr int32_t kSkyWidth = 700, kSkyHeight = 430;
// The opening is shown doubled at (140, 130): this size centres it on the screen.
constexpr int32_t kOpeningWidth = 260, kOpeningHeight = 170;
// The opening plays before every start, scripted runs too: a title card of a quarter second.
constexpr uint32_t kOpeningFrames = 2, kOpeningRate = 8;

// What the word says of the player's side.
constexpr const char* kWonLine = "YOUR ARMY HAS WON";
constexpr const char* kLostLine = "YOUR ARMY IS BEATEN";

uint32_t Rgb888(uint16_t p) {
    const uint32_t r = (p >> 11) << 3, g = ((p >> 5) & 0x3F) << 2, b = (p & 0x1F) << 3;
    return r << 16 | g << 8 | b;
}

// A movie whose frame f shows the picture the drawing function makes for it.
template <class Draw>
std::vector<uint8_t> Movie(int32_t width, int32_t height, Draw draw, uint32_t count = kFrames,
                           uint32_t rate = kRate) {
    std::vector<DemoPicture> frames;
    for (uint32_t f = 0; f < count; ++f) {
        DemoPicture p(width, height);
        draw(p, int(f));
        frames.push_back(std::move(p));
    }
    return demoavi::UncompressedClip(width, height, count, rate, [&](uint32_t f, int32_t x, int32_t y) {
        return Rgb888(frames[f].pixels[size_t(y) * size_t(width) + size_t(x)]);
    });
}

// The banner that victory and failure unroll from the middle: the matte is white where it has
// unrolled, so the battle shows around it. The words are on the cloth from the first frame, so the
// part unrolled already reads.
void Banner(DemoPicture& p, int f, uint16_t cloth, uint16_t ink, const char* word, const char* line,
            bool matte) {
    const int half = std::min(p.width / 2, 40 + f * p.width / (2 * int(kFrames - 4)));
    const int left = p.width / 2 - half, right = p.width / 2 + half;
    if (matte) {
        p.Fill(left, 8, right, p.height - 8, Rgb565(255, 255, 255));
        return;
    }
    DemoPicture whole(p.width, p.height);
    whole.Fill(0, 8, p.width, p.height - 8, cloth);
    whole.Frame(0, 8, p.width, p.height - 8, 3, ink);
    whole.Fill(0, 4, p.width, 10, Rgb565(110, 70, 30)); // the rods
    whole.Fill(0, p.height - 10, p.width, p.height - 4, Rgb565(110, 70, 30));
    whole.CentredText(0, 8, p.width, p.height * 2 / 3, word, p.width / 80, ink);
    whole.CentredText(0, p.height / 2, p.width, p.height - 20, line, 2, ink);
    for (int y = 0; y < p.height; ++y)
        for (int x = left; x < right; ++x)
            p.pixels[size_t(y) * size_t(p.width) + size_t(x)] =
                whole.pixels[size_t(y) * size_t(p.width) + size_t(x)];
}

// After the banner: the word again over a field of sparks (victory) or of falling ash (failure).
void Sky(DemoPicture& p, int f, bool victory) {
    p.Gradient(victory ? Rgb565(30, 20, 60) : Rgb565(30, 30, 30),
               victory ? Rgb565(120, 50, 20) : Rgb565(60, 20, 20));
    for (int k = 0; k < 80; ++k) {
        const int x = (k * 53 + 17) % p.width;
        const int y = victory ? (k * 29 + 400 - f * 24) % p.height : (k * 31 + f * 16) % p.height;
        p.Disc(x, y, victory ? 3 : 2, victory ? Rgb565(255, 220, 90) : Rgb565(150, 150, 150));
    }
    const uint16_t ink = victory ? Rgb565(255, 220, 90) : Rgb565(200, 60, 50);
    p.CentredText(0, 0, p.width, p.height * 2 / 3, victory ? "VICTORY" : "DEFEAT", p.width / 80, ink);
    p.CentredText(0, p.height / 2, p.width, p.height - 40, victory ? kWonLine : kLostLine, 3, ink);
}

// The opening: dusk over hills, the sun rising behind them and the game's name.
void Opening(DemoPicture& p, int f) {
    p.Gradient(Rgb565(24, 28, 60), Rgb565(200, 90, 40));
    p.Disc(p.width / 2, 110 - f * 5, 24, Rgb565(255, 210, 90));
    for (int x = 0; x < p.width; ++x) {
        const int hill = 120 + (x % 60 < 30 ? x % 30 : 30 - x % 30);
        p.Fill(x, hill, x + 1, p.height, Rgb565(30, 50, 30));
    }
    p.CentredText(0, 10, p.width, 60, "KARDOL", 5, Rgb565(230, 190, 90));
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> Movies() {
    const uint16_t red = Rgb565(170, 30, 30), gold = Rgb565(240, 200, 80);
    const uint16_t grey = Rgb565(60, 60, 70), pale = Rgb565(210, 210, 210);
    return {
        {"open.avi", Movie(kOpeningWidth, kOpeningHeight, Opening, kOpeningFrames, kOpeningRate)},
        {"Victory.avi",
         Movie(kWidth, kHeight,
               [&](DemoPicture& p, int f) { Banner(p, f, red, gold, "VICTORY", kWonLine, false); })},
        {"Victory_a.avi",
         Movie(kWidth, kHeight, [&](DemoPicture& p, int f) { Banner(p, f, red, gold, "", "", true); })},
        {"Victory-1.avi",
         Movie(
             kSkyWidth, kSkyHeight, [](DemoPicture& p, int f) { Sky(p, f, true); }, kSkyFrames, kSkyRate)},
        {"Failure.avi",
         Movie(kWidth, kHeight,
               [&](DemoPicture& p, int f) { Banner(p, f, grey, pale, "DEFEAT", kLostLine, false); })},
        {"Failure_a.avi",
         Movie(kWidth, kHeight, [&](DemoPicture& p, int f) { Banner(p, f, grey, pale, "", "", true); })},
        {"Failure_2.avi",
         Movie(
             kSkyWidth, kSkyHeight, [](DemoPicture& p, int f) { Sky(p, f, false); }, kSkyFrames, kSkyRate)},
    };
}

} // namespace demomovies
