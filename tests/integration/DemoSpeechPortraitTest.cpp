// The stage's opening words are the narrator's (no general speaks them): the speech box shows his
// face, frame 0 of the demo's speech faces, at the box's left, over the map.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

constexpr Box kFace{92, 244, 202, 374}; // where the box draws its speaker's face
constexpr Rgb kSkin{231, 182, 140}, kBeard{206, 203, 206};

TEST(DemoSpeechPortrait, TheNarratorsOpeningWordsShowHisFaceAtTheBoxsLeft) {
    const player::Run run = Play("demo_ground", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame f = run.Dump("opening");
    ASSERT_TRUE(f.Valid());
    EXPECT_GT(f.Count(kFace, kSkin), 1500) << "no face";
    EXPECT_GT(f.Count(kFace, kBeard), 300) << "no beard";
    EXPECT_GT(f.Count(kFace.x0, kFace.y0, kFace.x1, kFace.y0 + 4, kGoldFrame), 300) << "the face's frame";
    // Nowhere else.
    EXPECT_EQ(f.Count(kFace.x1, 0, f.width, f.height, kSkin), 0);
}

} // namespace
