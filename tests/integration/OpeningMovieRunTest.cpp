// The opening movie as the game plays it at start-up, headless on the demo folder with the run's
// clocks following the frames, its frames read back from the dumps of the presented pictures.
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string MakeDemo = std::string(KARDOL_BINARY_DIR) + "/tools/make_demo/make_demo";
const std::string Game = std::string(KARDOL_BINARY_DIR) + "/Kardol";

// {r, g, b} of a pixel of a dumped 800 x 600 frame, or {-1, -1, -1} when there is none.
std::array<int, 3> DumpedPixel(const std::string& file, int x, int y) {
    std::ifstream in(file, std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), {});
    if (bmp.size() < 54 + 800 * 600 * 3) return {-1, -1, -1};
    const auto word = [&](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | (uint32_t(uint8_t(bmp[at + 1])) << 8) |
               (uint32_t(uint8_t(bmp[at + 2])) << 16) | (uint32_t(uint8_t(bmp[at + 3])) << 24);
    };
    const int32_t height = int32_t(word(22));
    const size_t at = word(10) + size_t(height > 0 ? 599 - y : y) * 2400 + size_t(x) * 3;
    return {uint8_t(bmp[at + 2]), uint8_t(bmp[at + 1]), uint8_t(bmp[at])};
}

// The screen's 5-6-5 pixel of a colour, read back within its rounding.
bool Shows(const std::array<int, 3>& got, uint32_t rgb) {
    const int want[3] = {int(rgb >> 16) & 0xF8, int(rgb >> 8) & 0xFC, int(rgb) & 0xF8};
    for (int k = 0; k < 3; ++k)
        if (std::abs(got[size_t(k)] - want[k]) > 8) return false;
    return true;
}

} // namespace

// FFmpeg cut frames 5 to 8 out of a 20-frame movie with "select" and wrote empty chunks in their
// place. As the opening movie it shows each frame's picture in turn, frame 4's while the empty
// chunks pass, and the frames after them, before the menu comes; the movie stopped at the first
// empty chunk before.
TEST(OpeningMovieRun, AMovieWithEmptyChunksPlaysPastThemBeforeTheMenu) {
    testsupport::TempFolder folder;
    ASSERT_EQ(std::system((MakeDemo + " demo > /dev/null").c_str()), 0);
    std::filesystem::copy_file(KARDOL_SOURCE_DIR "/tests/fixtures/ffmpeg_msvideo1_gaps.avi", "demo/open.avi",
                               std::filesystem::copy_options::overwrite_existing);
    // Every other presented frame: a movie frame stays up for more than two.
    const int kDumps = 40;
    std::filesystem::create_directories("dumps");
    const std::string here = std::filesystem::current_path().string();
    std::string script;
    for (int i = 1; i <= kDumps; ++i)
        script += (i > 1 ? ";" : "") + std::to_string(2 * i) + ":dump " + here + "/dumps/" +
                  std::to_string(i) + ".bmp";
    std::filesystem::create_directories("run");
    const std::string run = "cd demo && XDG_RUNTIME_DIR=" + here + "/run KARDOL_REGISTRY=" + here +
                            "/registry.ini KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                            "KARDOL_PACED=1 KARDOL_FRAMES=" +
                            std::to_string(2 * kDumps + 5) + " KARDOL_INPUT='" + script + "' " + Game +
                            " > run.log 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);

    // The frames' colours as FFmpeg decodes them; the empty chunks 5 to 8 show frame 4's.
    const uint32_t frames[] = {0x0018A5, 0x3984CE, 0x73EFF7, 0xAD5218, 0xE7BD42, 0xFFC608,
                               0x312931, 0x6B945A, 0xA5FF84, 0xDE63AD, 0x10CED6, 0x4A31FF,
                               0x849C21, 0xBD004A, 0xF76B73, 0x29D69C};
    // What each dump shows at the doubled movie's middle (drawn at 140, 130): the frame's index,
    // or -1 for another picture.
    std::vector<int> shown;
    for (int i = 1; i <= kDumps; ++i) {
        const auto pixel = DumpedPixel(here + "/dumps/" + std::to_string(i) + ".bmp", 156, 138);
        int frame = -1;
        for (int f = 0; f < 16 && frame < 0; ++f)
            if (Shows(pixel, frames[f])) frame = f;
        shown.push_back(frame);
    }
    // In order, each frame from the first to the last but one, and then something else for good.
    size_t at = 0;
    for (int f = 0; f < 15; ++f) {
        size_t dumps = 0;
        for (; at < shown.size() && shown[at] == f; ++at)
            ++dumps;
        EXPECT_GE(dumps, 1u) << "frame " << f << " not shown, in dump " << at + 1;
        // Frame 4 stays up for the four empty chunks too.
        if (f == 4) EXPECT_GE(dumps, 6u);
    }
    while (at < shown.size() && shown[at] == 15)
        ++at;
    ASSERT_LT(at, shown.size()) << "the movie did not end";
    for (; at < shown.size(); ++at)
        EXPECT_EQ(shown[at], -1) << "dump " << at + 1;
}
