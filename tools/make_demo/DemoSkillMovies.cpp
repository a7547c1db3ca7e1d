/*
 * Draws each skill movie one pixel at a time from a formula and writes it as a pair of clips: the
 * coloured fire burst and its white-on-black matte, each 16 frames at 12 per second.
 */
#include "DemoSkillMovies.h"

#include "DemoAviWriter.h"

#include <filesystem>
#include <fstream>

namespace demoskillmovies {

namespace {

constexpr uint32_t kFrames = 16, kRate = 12; // a little over a second

// Frame f's pixel: inside the swelling ring fire from white-yellow at the heart to red at the rim.
uint32_t Burst(uint32_t f, int32_t x, int32_t y, bool matte) {
    // Doubling dy makes the burst an ellipse twice as wide as it is tall. Its horizontal reach
    // grows from 12 pixels at frame 0 to 57 at frame 15, just short of the clip's half-width of
    // 60.
    const int32_t dx = x - kCentreX, dy = 2 * (y - kCentreY);
    const int32_t r2 = dx * dx + dy * dy;
    const int32_t reach = 12 + int32_t(f) * 3;
    if (r2 > reach * reach) return 0;
    if (matte) return 0xFFFFFF;
    // heat falls from 255 at the centre to 0 at the rim. Green goes from 255 to 64 and blue from
    // 85 to 0, over full red, giving white-yellow to red.
    const int32_t heat = 255 - 255 * r2 / (reach * reach);
    return 0xFF0000u | uint32_t(64 + heat * 3 / 4) << 8 | uint32_t(heat / 3);
}

} // namespace

std::vector<uint8_t> BurstClip(bool matte) {
    return demoavi::UncompressedClip(
        kWidth, kHeight, kFrames, kRate,
        [matte](uint32_t f, int32_t x, int32_t y) { return Burst(f, x, y, matte); });
}

bool WriteSkillMovies(const std::string& clip) {
    std::error_code error;
    // An error here is only recorded; a missing folder then shows up as a failed write below.
    std::filesystem::create_directories("skill", error);
    for (bool matte : {false, true}) {
        const std::vector<uint8_t> bytes = BurstClip(matte);
        std::ofstream out("skill/" + clip + (matte ? "a" : "") + ".avi", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The matte is not attempted once the plain clip fails.
        if (!out) return false;
    }
    return true;
}

} // namespace demoskillmovies
