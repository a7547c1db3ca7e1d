// A battle a person leaves a save screen and a pause over ends only by its stage's own rules: the
// market road's first stage played as a play-tester played it before a defeat came unasked (keys
// over a carried camp, Ctrl+S with no row chosen, F5, F7, Ctrl+S, Tab, 2 and Esc over a pause),
// run under the sanitizer build to its end. The battle goes on past the day the defeat came, and it
// ends lost only when its three months are out, told so by its speech first.
#include "DumpReads.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace player;

TEST(PlayerSaveScreenPauseKeys, TheBattleEndsOnlyByItsStagesRule) {
    const player::Run run = Play("save_screen_pause_keys", 9000, 900);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;

    // The save screen stood over the pause, its world held; CANCEL gave the battle back.
    const Census screen = run.State("save_screen"), paused = run.State("paused"),
                 resumed = run.State("resumed");
    EXPECT_TRUE(Shows(screen, "SaveLoadScreen"));
    EXPECT_EQ(paused.Hold("paused"), 1);
    EXPECT_FALSE(Shows(resumed, "SaveLoadScreen"));
    EXPECT_EQ(resumed.Hold("busy"), 0);
    EXPECT_EQ(resumed.Hold("paused"), 0);

    // Through the second month and into the third the battle goes on.
    for (const char* name : {"resumed", "d1500", "d2500", "d3500"}) {
        SCOPED_TRACE(name);
        const Census c = run.State(name);
        EXPECT_EQ(c.mode, 1) << "the battle ended";
        EXPECT_EQ(c.result, -1);
    }
    EXPECT_GE(Month(run.State("d2500")), 2) << run.State("d2500").date;

    // The season's end: its speech stands with the battle still undecided, once three months are out.
    const Census told = run.State("speech");
    EXPECT_EQ(told.mode, 1);
    EXPECT_TRUE(Shows(told, "SpeechBox"));
    EXPECT_EQ(told.result, -1);
    EXPECT_GE(Month(told), 4) << told.date;
    const Census record = run.State("record");
    EXPECT_EQ(record.result, 2) << "the battle was not lost by its time limit";
    EXPECT_TRUE(Shows(record, "BattleRecordScreen"));
}

// A battle that ends while a save screen stands (here the code line's win) plays its end movie over
// the battle as it stands: the screen is gone from the picture, its OK and CANCEL too, which the
// battle's frames never drew over at the bottom, and the panels stand there again. The screen the
// keys opened, and the one the game menu's SAVE opened (the keep's panel put away by a click on the
// ground first, as MENU waits for), which goes with the menu.
TEST(PlayerSaveScreenPauseKeys, TheEndMoviePlaysOverTheBattleNotTheSaveScreen) {
    struct Case {
        const char* name;
        const char* opening; // the steps that open the screen, in place of Ctrl+S
    };
    const Case cases[] = {{"save-screen-keys", "320:key ctrl+83"},
                          {"save-screen-menu", "312:click @ground;315:click 22,570;320:click 400,221"}};
    std::vector<std::future<player::Run>> runs;
    for (const Case& c : cases)
        runs.push_back(std::async(std::launch::async, [c] {
            return PlaySteps(
                c.name,
                [&c](const std::filesystem::path& out) {
                    std::string steps = ReadScript("save_screen_at_battle_end", out);
                    const std::string keys = "320:key ctrl+83";
                    const size_t at = steps.find(keys);
                    return at == std::string::npos ? std::string()
                                                   : steps.replace(at, keys.size(), c.opening);
                },
                3000, 300);
        }));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const player::Run run = runs[i].get();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const Census standing = run.State("save_screen"), movie = run.State("movie");
        EXPECT_TRUE(Shows(standing, "SaveLoadScreen"));
        EXPECT_EQ(movie.mode, 2) << "the dump is not the end movie's";
        EXPECT_EQ(movie.result, 1);
        EXPECT_FALSE(Shows(movie, "SaveLoadScreen"));
        EXPECT_FALSE(Shows(movie, "Win26Window") || Shows(movie, "~Win26Window")) << "the game menu stands";
        const Frame screen = run.Dump("save_screen"), first = run.Dump("movie");
        ASSERT_TRUE(screen.Valid() && first.Valid());
        // The screen's OK and CANCEL buttons, and the rows above them.
        for (const Box& b : {Box{415, 548, 725, 585}, Box{60, 100, 740, 520}}) {
            const int pixels = (b.x1 - b.x0) * (b.y1 - b.y0);
            EXPECT_GT(Changed(screen, first, b.x0, b.y0, b.x1, b.y1), pixels * 9 / 10)
                << "the save screen stays under the movie at " << b.x0 << "," << b.y0;
        }
        EXPECT_EQ(run.State("record").mode, 0) << "the battle did not end";
    }
}

} // namespace
