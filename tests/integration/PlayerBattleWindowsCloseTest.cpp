// Every window a battle can open, closed every way a person closes it (its OK or CANCEL, Esc, its key,
// a right click, Ctrl+S or Ctrl+L over it, a save or a load made over it, a command mode begun over
// it): afterwards the battle still answers him. MENU opens the game menu and Esc closes it, F5 opens
// and closes it, a click on his keep opens its panel, and nothing is left holding his input: no
// panel greyed or locked, no pointer held, no command mode, no modal screen.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace player;
namespace fs = std::filesystem;

// A case's steps, each a number of frames after the one before.
struct Steps {
    int at = 0;
    std::string text;
    Steps& Then(int wait, const std::string& step) {
        at += wait;
        text += std::to_string(at) + ":" + step + ";";
        return *this;
    }
};

using Way = void (*)(Steps&);

struct Window {
    const char* name;
    const char* shown; // its class in the census ("placing": a building carried)
    bool inKeep;       // opened from the keep's panel, else with no city's panels up
    const char* open;  // steps, ";"-separated, a few frames apart
    const char* putAway = nullptr;
};

// Where the windows' own buttons stand.
const std::map<std::string, std::map<std::string, std::string>> kPoints = {
    {"menu", {{"ok", "400,181"}, {"cancel", "400,381"}, {"inside", "400,150"}}},
    {"sound", {{"cancel", "464,415"}, {"inside", "400,180"}}},
    {"question", {{"cancel", "474,346"}, {"inside", "400,300"}}},
    {"menu-save", {{"inside", "400,300"}}},
    {"keys-save", {{"inside", "400,300"}}},
    {"keys-load", {{"inside", "400,300"}}},
    {"overview", {{"ok", "733,107"}, {"inside", "400,300"}}},
    {"list", {{"ok", "480,433"}, {"cancel", "320,433"}, {"inside", "600,300"}}},
    {"keep", {{"inside", "650,360"}}},
    {"build", {{"ok", "505,152"}, {"inside", "400,250"}}},
    {"carried", {{"inside", "200,80"}}},
    {"recruit", {{"ok", "505,152"}, {"inside", "400,250"}}},
    {"stock", {{"ok", "253,108"}, {"inside", "400,250"}}},
    {"convoy", {{"ok", "199,68"}, {"cancel", "243,68"}, {"inside", "100,200"}}},
    {"market", {{"ok", "541,401"}, {"inside", "650,360"}}},
    {"corps", {{"ok", "758,12"}, {"inside", "400,400"}}},
    {"equipment", {{"ok", "667,163"}, {"inside", "500,300"}}},
    {"order-page", {{"ok", "400,361"}, {"cancel", "520,361"}, {"inside", "460,250"}}},
    {"post", {{"ok", "553,401"}, {"inside", "650,360"}}},
    {"unit", {{"inside", "150,450"}}},
    {"skills", {{"ok", "130,354"}, {"inside", "150,450"}}},
    {"belt", {{"ok", "214,354"}, {"inside", "150,450"}}},
    {"speech", {{"inside", "400,300"}}},
};

// The unit panel keeps the page last shown: SKILLS (or BELT) closes it when it is up, so each opens
// by way of the other.
const Window kWindows[] = {
    {"menu", "Win26Window", false, "click 22,570"},
    {"sound", "Win40Window", false, "click 22,570;click 400,301"},
    {"question", "YesNoWindow", false, "click 22,570;click 400,341"},
    {"menu-save", "SaveLoadScreen", false, "click 22,570;click 400,221"},
    {"keys-save", "SaveLoadScreen", false, "key ctrl+83"},
    {"keys-load", "SaveLoadScreen", false, "key ctrl+76"},
    {"overview", "Win37Window", false, "click 22,588"},
    {"list", "Win41Window", false, "click 66,588"},
    {"keep", "Win13Window", true, "move 400,300"},
    {"build", "Win18Window", true, "click 685,457"},
    {"carried", "placing", true, "click 685,457;click 290,190;move 200,80"},
    {"recruit", "Win16Window", true, "click 757,457"},
    {"stock", "Win14Window", true, "click 757,429"},
    {"convoy", "Win23Window", true, "click 613,429", "click 243,68"},
    {"market", "Win21Window", true, "click 613,401"},
    {"corps", "Win29Window", true, "click 45,354"},
    // A right click on a row of the keep's troops shows that general's equipment, whose order caption
    // opens his order page; Tab steps to the mill, whose garrison post E opens.
    {"equipment", "Win07Window", true, "rclick 49,381", "click 667,163"},
    {"order-page", "Win30Window", true, "rclick 49,381;click 610,380", "click 520,361"},
    {"post", "Win20Window", true, "key 9;text e"},
    {"unit", "Win05Window", false, "key 32;click @general"},
    {"skills", "Win32Window", false, "key 32;click @general;click 214,354;click 130,354"},
    {"belt", "Win34Window", false, "key 32;click @general;click 130,354;click 214,354"},
    {"speech", "SpeechBox", false, "key 117"},
};

// The ways to close, each as its steps a few frames apart; "@ok", "@cancel" and "@inside" stand for
// the window's own points (a right click goes inside it).
const std::map<std::string, std::vector<std::string>> kWays = {
    {"ok", {"click @ok"}},
    {"cancel", {"click @cancel"}},
    {"pick-ok", {"click 456,241", "click @ok"}}, // the order page's OK waits for a choice
    {"esc", {"key 27"}},
    {"rclick", {"rclick @inside"}},
    {"f1", {"key 112"}},
    {"f5", {"key 116"}},
    {"f7", {"key 118"}},
    {"f8", {"key 119"}},
    {"ground", {"click @ground"}},
    {"plot", {"click 200,80"}},
    {"clicks", std::vector<std::string>(8, "click 400,60")},
    {"ctrl-s", {"key ctrl+83", "click 650,568"}},
    {"ctrl-l", {"key ctrl+76", "click 650,568"}},
    {"save", {"key ctrl+83", "click 400,165", "click 490,568"}},
    {"load", {"key ctrl+76", "click 400,165", "click 490,568"}},
    {"slot-ok", {"click 400,165", "click 490,568"}},
    {"cancel-screen", {"click 650,568"}},
    {"order", {"click 541,429", "click 400,300", "rclick @ground"}},
    {"order-esc", {"click 541,429", "key 27"}},
    {"order-save", {"click 541,429", "key ctrl+83", "click 400,165", "click 490,568"}},
};

void AddWay(const std::string& window, const std::string& way, Steps& s) {
    for (std::string step : kWays.at(way)) {
        for (const char* own : {"ok", "cancel", "inside"}) {
            const std::string token = std::string("@") + own;
            if (const size_t at = step.find(token); at != std::string::npos)
                step.replace(at, token.size(), kPoints.at(window).at(own));
        }
        s.Then(8, step);
    }
}

// What the window does after the way: gone, or still standing (a way that leaves it to its own
// close, or one that does not touch it).
enum After { kGone, kStands };

struct Cell {
    const char* window;
    const char* way;
    After after;
};

// clang-format off
const Cell kCells[] = {
    {"menu", "ok", kGone}, {"menu", "cancel", kGone}, {"menu", "esc", kGone}, {"menu", "f5", kGone},
    {"menu", "rclick", kGone}, {"menu", "ctrl-s", kStands}, {"menu", "ctrl-l", kStands}, {"menu", "save", kStands},
    {"sound", "cancel", kGone}, {"sound", "esc", kGone}, {"sound", "rclick", kStands},
    {"sound", "ctrl-s", kStands}, {"sound", "save", kStands},
    {"question", "cancel", kGone}, {"question", "esc", kGone}, {"question", "rclick", kStands},
    {"question", "ctrl-s", kStands}, {"question", "save", kStands},
    {"menu-save", "slot-ok", kGone}, {"menu-save", "cancel-screen", kGone}, {"menu-save", "esc", kStands},
    {"menu-save", "rclick", kStands}, {"menu-save", "ctrl-s", kGone}, {"menu-save", "ctrl-l", kGone},
    {"keys-save", "slot-ok", kGone}, {"keys-save", "cancel-screen", kGone}, {"keys-save", "esc", kStands},
    {"keys-save", "rclick", kStands}, {"keys-save", "ctrl-s", kGone}, {"keys-save", "ctrl-l", kGone},
    {"keys-save", "f5", kStands},
    {"keys-load", "slot-ok", kGone}, {"keys-load", "cancel-screen", kGone}, {"keys-load", "esc", kStands},
    {"keys-load", "rclick", kStands}, {"keys-load", "ctrl-s", kGone},
    {"overview", "ok", kGone}, {"overview", "esc", kGone}, {"overview", "f7", kGone},
    {"overview", "rclick", kStands}, {"overview", "ctrl-s", kStands}, {"overview", "ctrl-l", kStands},
    {"overview", "save", kStands}, {"overview", "load", kGone},
    {"list", "ok", kStands}, {"list", "cancel", kGone}, {"list", "esc", kGone}, {"list", "f8", kGone},
    {"list", "rclick", kStands}, {"list", "ctrl-s", kStands}, {"list", "ctrl-l", kStands},
    {"list", "save", kStands}, {"list", "load", kGone},
    {"keep", "ground", kGone}, {"keep", "esc", kStands}, {"keep", "rclick", kStands},
    {"keep", "ctrl-s", kStands}, {"keep", "ctrl-l", kStands}, {"keep", "save", kGone}, {"keep", "load", kGone},
    {"keep", "order", kStands}, {"keep", "order-esc", kStands}, {"keep", "order-save", kGone},
    {"build", "ok", kGone}, {"build", "esc", kGone}, {"build", "rclick", kGone},
    {"build", "ctrl-s", kStands}, {"build", "ctrl-l", kStands}, {"build", "load", kGone},
    {"carried", "rclick", kGone}, {"carried", "esc", kGone}, {"carried", "plot", kGone},
    {"carried", "load", kGone},
    {"recruit", "ok", kGone}, {"recruit", "esc", kGone}, {"recruit", "rclick", kGone},
    {"recruit", "ctrl-s", kStands}, {"recruit", "ctrl-l", kStands}, {"recruit", "load", kGone},
    {"stock", "ok", kGone}, {"stock", "esc", kGone}, {"stock", "rclick", kStands},
    {"stock", "ctrl-s", kStands}, {"stock", "ctrl-l", kStands}, {"stock", "save", kGone}, {"stock", "load", kGone},
    {"convoy", "ok", kGone}, {"convoy", "cancel", kGone}, {"convoy", "esc", kStands},
    {"convoy", "rclick", kStands}, {"convoy", "ctrl-s", kStands}, {"convoy", "ctrl-l", kStands},
    {"convoy", "save", kGone}, {"convoy", "load", kGone},
    {"market", "ok", kGone}, {"market", "ground", kGone}, {"market", "esc", kStands},
    {"market", "rclick", kStands}, {"market", "ctrl-s", kStands}, {"market", "ctrl-l", kStands},
    {"market", "save", kGone}, {"market", "load", kGone},
    {"corps", "ok", kGone}, {"corps", "esc", kGone}, {"corps", "f1", kGone}, {"corps", "rclick", kStands},
    {"corps", "ctrl-s", kStands}, {"corps", "ctrl-l", kStands}, {"corps", "save", kGone},
    {"corps", "load", kGone},
    {"equipment", "ok", kGone}, {"equipment", "esc", kGone}, {"equipment", "rclick", kStands},
    {"equipment", "ctrl-s", kStands}, {"equipment", "ctrl-l", kStands}, {"equipment", "save", kGone},
    {"equipment", "load", kGone},
    {"order-page", "pick-ok", kGone}, {"order-page", "cancel", kGone}, {"order-page", "esc", kGone},
    {"order-page", "rclick", kStands}, {"order-page", "ctrl-s", kStands}, {"order-page", "ctrl-l", kStands},
    {"order-page", "save", kGone}, {"order-page", "load", kGone},
    {"post", "ok", kGone}, {"post", "ground", kGone}, {"post", "esc", kStands}, {"post", "rclick", kStands},
    {"post", "ctrl-s", kStands}, {"post", "ctrl-l", kStands}, {"post", "save", kGone}, {"post", "load", kGone},
    {"unit", "ground", kStands}, {"unit", "esc", kStands}, {"unit", "ctrl-s", kStands}, {"unit", "save", kStands},
    {"unit", "load", kStands},
    {"skills", "ok", kGone}, {"skills", "esc", kStands}, {"skills", "ctrl-s", kStands},
    {"skills", "save", kStands}, {"skills", "load", kStands},
    {"belt", "ok", kGone}, {"belt", "save", kStands},
    {"speech", "clicks", kGone}, {"speech", "esc", kStands}, {"speech", "rclick", kStands},
    {"speech", "ctrl-s", kStands}, {"speech", "save", kStands},
};
// clang-format on

const Window& WindowNamed(const std::string& name) {
    for (const Window& w : kWindows)
        if (name == w.name) return w;
    throw std::runtime_error("no window " + name);
}

std::string CaseName(const Cell& c) {
    return std::string(c.window) + "-" + c.way;
}

// One case: the window opened (a keep's window from the keep's panel, brought up when it is not
// already; any other with no city's panels up), closed the cell's way, then the battle checked.
std::string CaseSteps(const Cell& c, const fs::path& out) {
    const Window& w = WindowNamed(c.window);
    const std::string at = (out / CaseName(c)).string() + "-";
    std::string steps = w.inKeep ? "if citypanel=0;0:click @keep-map;7:click @keep;endif;"
                                 : "if citypanel=1;0:click @ground;endif;";
    Steps s;
    std::string open = w.open;
    for (size_t from = 0; from <= open.size();) {
        const size_t end = std::min(open.find(';', from), open.size());
        s.Then(6, open.substr(from, end - from));
        from = end + 1;
    }
    s.Then(6, "census " + at + "open.bmp");
    AddWay(c.window, c.way, s);
    s.Then(10, "census " + at + "way.bmp");
    // A window still standing that Esc leaves alone is put away as a person would.
    if (c.after == kStands && w.putAway) s.Then(4, w.putAway);
    return steps + s.text + BattleLifeSteps(CaseName(c), out, std::to_string(s.at + 5)) + ";";
}

bool Shown(const Census& c, const char* shown) {
    if (std::string(shown) == "placing") return c.Hold("placing") == 1;
    return std::count(c.windows.begin(), c.windows.end(), shown) > 0;
}

TEST(PlayerBattleWindowsClose, EveryWindowClosedEveryWayLeavesTheBattleAnswering) {
    // The cells of a window or two make one run, a battle played on from case to case.
    std::vector<std::vector<const Cell*>> runs;
    for (const Cell& c : kCells) {
        if (runs.empty() ||
            (runs.back().size() >= 8 && runs.back().back()->window != std::string(c.window)) ||
            runs.back().size() >= 12)
            runs.emplace_back();
        runs.back().push_back(&c);
    }
    std::vector<std::future<player::Run>> played;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::vector<const Cell*>& cells = runs[r];
        played.push_back(std::async(std::launch::async, [&cells, r] {
            return PlaySteps(
                "windows-close-" + std::to_string(r),
                [&cells](const fs::path& out) {
                    std::string steps = ReadScript("battle_windows_close", out) + ";";
                    // The opening's last step stood at 225: the first case starts its own count.
                    steps += "if mode=1;240:dump " + (out / "opened.bmp").string() + ";endif;";
                    for (const Cell* c : cells)
                        steps += CaseSteps(*c, out);
                    return steps + "5:close";
                },
                500 + int(cells.size()) * 170, 900);
        }));
        // Four runs at a time.
        if (played.size() >= 4) played[played.size() - 4].wait();
    }
    std::ostringstream table;
    table << "| window | way | after the way | the battle |\n|---|---|---|---|\n";
    for (size_t r = 0; r < runs.size(); ++r) {
        const player::Run run = played[r].get();
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const Cell* c : runs[r]) {
            const std::string name = CaseName(*c);
            SCOPED_TRACE(name);
            const Window& w = WindowNamed(c->window);
            const Census open = run.State((name + "-open").c_str()),
                         after = run.State((name + "-way").c_str());
            EXPECT_TRUE(Shown(open, w.shown)) << "the case did not open " << w.shown;
            const bool stands = Shown(after, w.shown);
            EXPECT_EQ(stands, c->after == kStands) << (stands ? "still stands" : "is gone");
            const std::vector<std::string> faults = BattleLifeFaults(run.folder, name);
            for (const std::string& fault : faults)
                ADD_FAILURE() << fault;
            std::string answer = faults.empty() ? "answers" : "";
            for (const std::string& f : faults)
                answer += (answer.empty() ? "" : "; ") + f;
            table << "| " << c->window << " | " << c->way << " | " << (stands ? "stands" : "gone") << " | "
                  << answer << " |\n";
        }
    }
    std::cout << table.str();
}

} // namespace
