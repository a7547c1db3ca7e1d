// The demo battle's minimap as the game draws it in each pixel layout of the display: the headless
// game plays the demo stage and dumps a frame.
#include "PlayerRun.h"
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using player::Box;
using player::Frame;
using player::Rgb;

const std::string Game = std::string(KARDOL_BINARY_DIR) + "/Kardol";

constexpr Box kMinimap{625, 457, 785, 577};

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A stage's files hold 5-6-5 pixels; a 5-5-5 display takes its ground, fog and marks pictures in its
// own layout. Land in sight shows in the map's colours, the fog in the fog's, and each castle keeps
// its mark in either layout; a save writes the pictures back as 5-6-5, the same bytes from either.
TEST(DemoMinimapLayouts, LandInSightAndTheCastlesMarksShowInEitherPixelLayoutAndASaveKeepsTheFilesLayout) {
    testsupport::TempFolder folder;
    // Each run plays in a game folder of its own: a run writes its stage's options there.
    ASSERT_TRUE(testsupport::CopyDemoFolder("demo565"));
    ASSERT_TRUE(testsupport::CopyDemoFolder("demo555"));
    const std::filesystem::path here = std::filesystem::current_path();
    auto play = [&](const std::string& layout) {
        const std::filesystem::path run = here / ("run" + layout);
        std::filesystem::create_directories(run);
        const std::string command =
            "cd " + (here / ("demo" + layout)).string() + " && XDG_RUNTIME_DIR=" + run.string() +
            " KARDOL_REGISTRY=" + (run / "registry.ini").string() +
            " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_PIXEL_LAYOUT=" + layout +
            " KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=3 KARDOL_FRAMES=400 KARDOL_SAVE_AT=199:2 KARDOL_DUMP=" +
            (here / ("frame" + layout + ".bmp")).string() + " timeout 300 " + Game + " > " +
            (run / "out.txt").string() + " 2>&1";
        return std::system(command.c_str());
    };
    auto five = std::async(std::launch::async, [&] { return play("555"); });
    const int status565 = play("565");
    const int status555 = five.get();
    ASSERT_TRUE(WIFEXITED(status565) && WEXITSTATUS(status565) == 0) << status565;
    ASSERT_TRUE(WIFEXITED(status555) && WEXITSTATUS(status555) == 0) << status555;

    // The ground shows its own green in either layout (the 5-5-5 display has one bit of green
    // less); the fog the files left where no sight was ever plotted shows its own dark purple.
    // The marks are the game's own colours.
    const struct {
        const char* layout;
        Rgb land, fog, mark;
    } layouts[] = {{"565", {57, 166, 49}, {8, 0, 8}, {41, 89, 239}},
                   {"555", {57, 165, 49}, {8, 0, 8}, {41, 90, 239}}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        const Frame frame(here / (std::string("frame") + l.layout + ".bmp"));
        ASSERT_TRUE(frame.Valid());
        const int land = frame.Count(kMinimap, l.land), fog = frame.Count(kMinimap, l.fog);
        EXPECT_GT(land, 5000) << "land in sight (fog " << fog << ")";
        EXPECT_GT(fog, 500) << "the fog where none sees";
        EXPECT_LT(fog, 5000) << "the fog where none sees";
        EXPECT_GE(frame.Count(kMinimap, l.mark), 24) << "the player's castles' marks";
        // The save writes the ground as the stage's file holds it, whatever the display drew it in.
        const std::vector<uint8_t> ground = ReadFile(here / (std::string("demo") + l.layout) / "stage01.x");
        ASSERT_EQ(ground.size(), 38400u);
        EXPECT_EQ(ReadFile(here / (std::string("demo") + l.layout) / "Save" / "dynasty3.x"), ground);
    }
    // The marks and the picture shown, drawn over in play, are written in the files' layout: the
    // 5-5-5 display writes the bytes the 5-6-5 one does.
    for (const char* ending : {".csm", ".cmb"}) {
        SCOPED_TRACE(ending);
        const std::vector<uint8_t> saved =
            ReadFile(here / "demo565" / "Save" / (std::string("dynasty3") + ending));
        ASSERT_EQ(saved.size(), 38400u);
        EXPECT_NE(saved, ReadFile(here / "demo565" / (std::string("stage01") + ending)))
            << "drawn over in play";
        EXPECT_TRUE(ReadFile(here / "demo555" / "Save" / (std::string("dynasty3") + ending)) == saved);
    }
}

} // namespace
