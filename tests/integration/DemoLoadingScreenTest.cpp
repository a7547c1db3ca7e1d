// The demo stage read by the running game: the loading picture stands on the screen while the stage
// is read and its bar grows picture by picture. The headless game keeps its first pictures, those
// of the stage load among them, each as it was presented.
#include "PlayerRun.h"
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using player::Frame;
using player::Rgb;

const std::string Game = std::string(KARDOL_BINARY_DIR) + "/Kardol";

// The trough's gold rim around the bar, and the bar's middle row with the colour the picture's
// second frame gives it there.
constexpr int kRimLeft = 270, kRimTop = 444, kRimRight = 529, kRimBottom = 471;
constexpr int kBarLeft = 273, kBarLength = 253, kBarRow = 457;
constexpr Rgb kGold{231, 190, 90}, kBarColour{222, 170, 82};

TEST(DemoLoadingScreen, AStageLoadShowsTheLoadingPictureAndItsBarGrows) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(testsupport::CopyDemoFolder("demo"));
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directories(here / "run");
    std::filesystem::create_directories(here / "pictures");
    constexpr int kPictures = 40;
    const std::string command =
        "cd " + (here / "demo").string() + " && XDG_RUNTIME_DIR=" + (here / "run").string() +
        " KARDOL_REGISTRY=" + (here / "run" / "registry.ini").string() +
        " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_AUTOPLAY=stage01.stg"
        " KARDOL_SEED=3 KARDOL_FRAMES=60 KARDOL_REPORT_FRAMES=" +
        std::to_string(kPictures) + " KARDOL_DUMP_FRAMES=" + (here / "pictures").string() + " timeout 300 " +
        Game + " > " + (here / "run" / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The bar's length in each picture that shows the loading picture, in the order shown.
    std::vector<int> lengths;
    for (int n = 1; n <= kPictures; ++n) {
        const Frame f(here / "pictures" / ("frame" + std::to_string(n) + ".bmp"));
        if (!f.Valid()) break;
        if (f.At(kRimLeft, kRimTop) != kGold || f.At(kRimRight, kRimBottom) != kGold) continue;
        lengths.push_back(f.Count(kBarLeft, kBarRow, kBarLeft + kBarLength, kBarRow + 1, kBarColour));
        // The bar is one piece from its left end, in its own colour.
        EXPECT_EQ(f.Count(kBarLeft, kBarRow, kBarLeft + lengths.back(), kBarRow + 1, kBarColour),
                  lengths.back());
    }
    ASSERT_GE(lengths.size(), 10u) << "pictures of the stage load";
    EXPECT_EQ(lengths.front(), 0) << "the picture comes before its bar";
    for (size_t i = 1; i < lengths.size(); ++i)
        EXPECT_GE(lengths[i], lengths[i - 1]) << "picture " << i << " of the load";
    EXPECT_GT(lengths.back(), 50) << "the bar grows as the stage is read";
}

} // namespace
