// A person clicks the opening speech away where its box covers his keep: the click that puts the
// box away is the box's, and the keep under it opens only with a click of its own.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

constexpr Box kStatusBar{0, 0, 800, 26};
constexpr Box kCommandPanel{500, 330, 800, 425}; // above the minimap
// The middle of the speech box, over the keep's courtyard.
constexpr Box kSpeech{200, 240, 600, 360};
constexpr Rgb kSpeechFill{24, 20, 16};

int PanelFrame(const Frame& f) {
    return f.Count(kStatusBar, kGoldFrame) + f.Count(kCommandPanel, kGoldFrame);
}

TEST(PlayerSpeechClick, TheClickThatPutsTheSpeechAwayDoesNotOpenTheKeepUnderIt) {
    const player::Run run = Play("speech_click", 800, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame speech = run.Dump("speech"), lastPage = run.Dump("last_page"), ended = run.Dump("ended"),
                keep = run.Dump("keep");
    for (const Frame* f : {&speech, &lastPage, &ended, &keep})
        ASSERT_TRUE(f->Valid());
    for (const char* name : {"speech", "ended", "keep"})
        EXPECT_EQ(run.State(name).mode, 1) << name;

    // The box stands over the courtyard until the last click.
    EXPECT_GT(speech.Count(kSpeech, kSpeechFill), 10000);
    EXPECT_GT(lastPage.Count(kSpeech, kSpeechFill), 10000);
    EXPECT_EQ(lastPage.Count(kStatusBar, kGoldFrame), 0) << "the keep is closed";

    // Put away: the map shows where the box stood, and no panel of the keep opened.
    EXPECT_LT(ended.Count(kSpeech, kSpeechFill), 100);
    EXPECT_LT(PanelFrame(ended), 100);

    // The same spot clicked once more is the keep's courtyard: its panels open.
    EXPECT_GT(PanelFrame(keep), 2000);
}

} // namespace
