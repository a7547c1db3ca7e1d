// A person clicks the opening speech away where its box covers his keep: the click that puts the
// box away is the box's, and the keep under it opens only with a click of its own.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <utility>
#include <vector>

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

// Into the stage list's fourth battle, its opening speech clicked through on the box to its last
// page: the next click puts it away.
constexpr const char* kToLastPage =
    "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 241,348;"
    "50:click 100,560;await mode=1;30:click 400,300;60:click 400,300;"
    "90:click 400,300;120:click 400,300";
// The date beside the panel's buttons.
constexpr Box kDate{115, 560, 355, 578};

struct EndingClick {
    const char* name;
    const char* before; // steps before the ending click, after the opening speech is gone
    int at;             // the frame of the ending click
    const char* button; // the click that opens or closes the window
    Box window;         // where that window stands (or stood)
    bool opens;         // the click opens the window (else it closes it)
    bool stopsClock;    // the window holds the date
};

// The speech's last click falls on a button over the map, or (the control) on the box and the same
// button right after; then a box is dragged over the map. Frames count from the battle's start.
std::string Steps(const std::filesystem::path& out, const EndingClick& c, bool control) {
    const std::string at = std::to_string(c.at);
    std::string s = std::string(kToLastPage) + c.before;
    if (control)
        s += ";" + at + ":click 400,300;" + std::to_string(c.at + 10) + ":click " + c.button;
    else
        s += ";" + at + ":click " + c.button;
    s += ";" + std::to_string(c.at + 30) + ":dump " + (out / "open.bmp").string();
    s += ";" + std::to_string(c.at + 50) + ":press 20,60;" + std::to_string(c.at + 60) + ":move 400,300;" +
         std::to_string(c.at + 70) + ":move 790,540;" + std::to_string(c.at + 80) + ":release 790,540;" +
         std::to_string(c.at + 280) + ":dump " + (out / "later.bmp").string() + ";" +
         std::to_string(c.at + 290) + ":close";
    return s;
}

TEST(PlayerSpeechClick, TheWindowTheEndingClickOpensOrClosesLocksTheMapAsAfterAClickOfItsOwn) {
    const EndingClick cases[] = {
        // The opening speech's own last click, on MENU and on VIEW: the map under the window
        // takes no drag; the game menu stops the date.
        {"menu", "", 150, "30,570", {300, 130, 500, 450}, true, true},
        {"view", "", 150, "30,588", {20, 90, 780, 420}, true, false},
        // The briefing (F6) over the overview, its last click on the overview's CLOSE: the map
        // takes the drag again.
        {"overview-close",
         ";150:click 400,300;180:click 30,588;200:key 117;"
         "260:click 400,300;320:click 400,300;380:click 400,300;440:click 400,300",
         500,
         "733,107",
         {20, 90, 780, 420},
         false,
         false},
    };
    std::vector<std::future<std::pair<player::Run, player::Run>>> runs;
    for (const EndingClick& c : cases) {
        runs.push_back(std::async(std::launch::async, [&c] {
            const auto play = [&](bool control) {
                return PlaySteps(
                    std::string("speech-end-") + c.name + (control ? "-control" : ""),
                    [&](const std::filesystem::path& out) { return Steps(out, c, control); }, 2000, 400);
            };
            return std::make_pair(play(false), play(true));
        }));
        if (runs.size() % 2 == 0) runs[runs.size() - 2].wait();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const EndingClick& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto [ending, control] = runs[i].get();
        for (const player::Run* r : {&ending, &control}) {
            SCOPED_TRACE(r == &ending ? "ending click" : "control");
            ASSERT_EQ(r->exitCode, 0) << r->output;
            const Frame open = r->Dump("open"), later = r->Dump("later");
            ASSERT_TRUE(open.Valid());
            ASSERT_TRUE(later.Valid());
            const Census state = r->State("later");
            EXPECT_EQ(state.mode, 1);
            const int frame = open.Count(c.window, kGoldFrame);
            if (c.opens)
                EXPECT_GT(frame, 1000) << "the window opened";
            else
                EXPECT_LT(frame, 1000) << "the window closed";
            if (c.opens)
                EXPECT_TRUE(state.selected.empty()) << "the drag under the window picked troops";
            else
                EXPECT_FALSE(state.selected.empty()) << "the map took no drag once the window closed";
            EXPECT_EQ(state.running, c.stopsClock ? 0 : 1);
            if (c.stopsClock) EXPECT_EQ(Changed(open, later, kDate.x0, kDate.y0, kDate.x1, kDate.y1), 0);
        }
    }
}

} // namespace
