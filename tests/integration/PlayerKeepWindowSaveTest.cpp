// A person saves with Ctrl+S while his keep's panel, its BUILD window (a house carried or not) or
// its RECRUIT window is open, or while the keep's ORDER waits for a general, picks a slot and presses
// OK (or CANCEL). The save closes the keep as it writes the world, and ORDER with it: the panels'
// faces and the plain pointer come back. Afterwards the battle answers him: MENU opens the game menu
// and Esc closes it, F5 opens and closes it, and a click on the keep opens its panel again.
#include "KeepPanelLooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace player;
namespace fs = std::filesystem;

constexpr int kKeep = 1;
constexpr int kFarmPrice = 100;
// The plot above the keep's left tower.
constexpr Box kLeftPlot{120, 60, 280, 140};
// The order's tag beside the pointer resting at (200, 80).
constexpr Box kOrderTag{216, 88, 319, 114};
constexpr Rgb kOrderTagFill{24, 20, 41};

struct Case {
    const char* name;
    const char* open;      // steps from frame 300 on: what stands over the keep when Ctrl+S comes
    const char* window;    // the window among them that the save closes, or null
    bool carried;          // a house follows the pointer
    bool cancelled;        // CANCEL in place of OK
    bool ordering = false; // ORDER waits for a general
};

int Count(const Census& c, const char* window) {
    return int(std::count(c.windows.begin(), c.windows.end(), window));
}

// The keep's courtyard, then what the case opens; Ctrl+S, the third slot, OK or CANCEL; a carried
// house is bought on its plot; then the battle is asked whether it answers.
std::string Steps(const Case& c, const fs::path& out) {
    const std::string at = out.string() + "/";
    std::string steps = ReadScript("keep_window_save", out) + ";300:click 480,230;" + c.open;
    steps +=
        ";380:dump " + at + "open.bmp;390:key ctrl+83;410:click 400,165;415:dump " + at + "save-open.bmp;";
    steps += c.cancelled ? "430:click 650,568;" : "430:click 490,568;";
    steps += "440:move 200,80;450:dump " + at + "saved.bmp;";
    if (c.carried) steps += "460:click 200,80;470:dump " + at + "bought.bmp;";
    return steps + BattleLifeSteps("after", out, "480") + ";" + std::to_string(480 + kBattleLifeFrames + 5) +
           ":close";
}

TEST(PlayerKeepWindowSave, ASaveOverTheKeepsWindowsLeavesTheBattleAnswering) {
    const Case cases[] = {
        {"build", "320:click 685,458", "Win18Window", false, false},
        {"build-farm-carried", "320:click 685,458;340:click 279,199;350:move 200,80", "Win18Window", true,
         false},
        {"recruit", "320:click 757,458", "Win16Window", false, false},
        {"order", "320:click 542,430;330:move 200,80", nullptr, false, false, true},
        // The old rule's cases: the keep's panel alone, and CANCEL over BUILD.
        {"keep-panel", "320:move 200,80", nullptr, false, false},
        {"build-cancel", "320:click 685,458", "Win18Window", false, true},
    };
    std::vector<std::future<player::Run>> runs;
    for (const Case& c : cases)
        runs.push_back(std::async(std::launch::async, [&c] {
            return PlaySteps(
                std::string("keep-window-save-") + c.name,
                [&c](const fs::path& out) { return Steps(c, out); }, 1700, 300);
        }));
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const player::Run run = runs[i].get();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const Census open = run.State("open"), saveOpen = run.State("save-open"), saved = run.State("saved");
        ASSERT_EQ(open.mode, 1);
        EXPECT_EQ(open.Hold("city"), kKeep);
        if (c.window) EXPECT_EQ(Count(open, c.window), 1);
        EXPECT_EQ(Count(saveOpen, "SaveLoadScreen"), 1);
        EXPECT_EQ(Count(saved, "SaveLoadScreen"), 0);
        if (c.cancelled) {
            // Nothing written: the keep and its window stand as they stood.
            EXPECT_FALSE(fs::exists(run.folder.parent_path() / "game" / "Save" / "dynasty3.age"));
            EXPECT_EQ(saved.Hold("city"), kKeep);
            EXPECT_EQ(Count(saved, c.window), 1);
        } else {
            EXPECT_TRUE(fs::exists(run.folder.parent_path() / "game" / "Save" / "dynasty3.age"));
            // The save writes the keep's troops back inside: its panel and windows close.
            EXPECT_EQ(saved.Hold("city"), 0);
            EXPECT_EQ(Count(saved, "Win13Window"), 0);
            if (c.window) EXPECT_EQ(Count(saved, c.window), 0);
        }
        if (c.ordering) {
            EXPECT_EQ(open.Hold("command"), 1) << "ORDER waits when Ctrl+S comes";
            EXPECT_GT(run.Dump("open").Count(kOrderTag, kOrderTagFill), 1000) << "the order's tag";
            // With the keep's panel gone, nothing is left to end the order: the save ends it.
            EXPECT_EQ(saved.Hold("command"), 0);
            EXPECT_EQ(saved.Hold("greyed"), 0);
            EXPECT_EQ(saved.Hold("menu"), 1);
            EXPECT_EQ(run.Dump("saved").Count(kOrderTag, kOrderTagFill), 0) << "the plain pointer";
        }
        if (c.carried) {
            EXPECT_GT(BlueTint(run.Dump("saved"), kLeftPlot), 3000) << "the house is still carried";
            EXPECT_EQ(std::stoi(saved.City(kKeep).at("gold")) -
                          std::stoi(run.State("bought").City(kKeep).at("gold")),
                      kFarmPrice);
        }
        for (const std::string& fault : BattleLifeFaults(run.folder, "after"))
            ADD_FAILURE() << "after the save: " << fault;
    }
}

} // namespace
