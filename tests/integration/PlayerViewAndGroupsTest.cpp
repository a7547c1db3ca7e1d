// A person finds his way about a battle: he puts two generals in hot-key groups and calls them back
// with their digits, with Tab and with a quick second press that brings the view to the group, sends
// the picked general off by a right click on the minimap, steps the view with the scroll keys and runs
// it to each edge and corner of the map with the pointer held at the screen's edge, and Space brings it
// back to his own troops. All in one sitting of the demo's second battle.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace player;
namespace fs = std::filesystem;

// The demo's battle map, in cells, and what the view shows of it.
constexpr int kMapColumns = 64, kMapRows = 128, kViewColumns = 20, kViewRows = 56;
// The furthest the view's corner goes: the last column stays just outside the view.
constexpr int kLastLeft = kMapColumns - kViewColumns - 1, kLastTop = kMapRows - kViewRows;

constexpr int kGeneral = 101;      // the general a click at kGeneralPoint picks
constexpr int kOtherGeneral = 100; // the one "@general" picks once nothing is picked
constexpr const char* kGeneralPoint = "582,425";

// The stage list's second battle, its opening speeches clicked away.
constexpr const char* kToBattle = "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click "
                                  "107,348;50:click 100,560;await mode=1;30:click 400,60;60:click 400,60;90:"
                                  "click 400,60;120:click 400,60;150:click 400,60;180:click 400,60";

// The scroll keys, each one step of the view.
struct KeyStep {
    const char* name;
    int key, columns, rows;
};
constexpr KeyStep kKeySteps[] = {
    {"right", 0x27, 1, 0},  {"down", 0x28, 0, 2},     {"page-down", 0x22, 1, 2}, {"end", 0x23, -1, 2},
    {"home", 0x24, -1, -2}, {"page-up", 0x21, 1, -2}, {"left", 0x25, -1, 0},     {"up", 0x26, 0, -2},
};

// The pointer held at the screen's edge until the view can go no further that way.
struct EdgeRun {
    const char* name;
    int x, y;
    int left, top; // where the view stops
};
constexpr EdgeRun kEdgeRuns[] = {
    {"edge-right", 799, 300, kLastLeft, -1},
    {"edge-bottom", 400, 599, kLastLeft, kLastTop},
    {"edge-left", 0, 300, 0, kLastTop},
    {"edge-top", 400, 0, 0, 0},
    {"corner-down-right", 799, 599, kLastLeft, kLastTop},
    {"corner-up-left", 0, 0, 0, 0},
};

// Keys pressed with the view in the map's top-left corner: none of them moves it.
constexpr KeyStep kKeysAtTheCorner[] = {
    {"corner-left", 0x25, 0, 0}, {"corner-up", 0x26, 0, 0}, {"corner-home", 0x24, 0, 0}};

// The pointer held at one place of the screen's edge: a few moves along it, as a hand that rests
// there sends them.
std::string Hold(int x, int y) {
    const auto at = [](int px, int py) { return std::to_string(px) + "," + std::to_string(py); };
    const bool acrossTopOrBottom = y == 0 || y == 599;
    const int nx = acrossTopOrBottom ? x + 1 : x, ny = acrossTopOrBottom ? y : y + 1;
    return "2:move " + at(x, y) + ";4:move " + at(nx, ny) + ";6:move " + at(x, y) + ";8:move " + at(nx, ny);
}

std::string Steps(const fs::path& out) {
    const auto census = [&](int frame, const std::string& name) {
        return ";" + std::to_string(frame) + ":census " + (out / (name + ".bmp")).string();
    };
    std::string s = kToBattle;
    // The groups: the clicked general into 1; a box over bare ground lets him go, the other general is
    // picked and put into 2; then 1, Tab, and 1 twice quickly once the view is far from him.
    s += ";183:click " + std::string(kGeneralPoint) + ";184:key ctrl+49" + census(188, "group-one");
    s +=
        ";210:press 100,100;212:move 130,130;214:move 160,150;216:release 160,150;290:click @general;292:key "
        "ctrl+50" +
        census(295, "group-two");
    // The other general is picked once he has come into view, clear of the minimap, and Tab once he
    // stands at his post, so the census finds him on the cell the view was centred on.
    s += ";300:key 49" + census(305, "digit-one") + ";310:key 9" + census(315, "tab");
    // The slowest speed, so that the battle's month lasts the rest of the sitting.
    s += ";316:key 109;317:key 109;318:key 109;319:key 109;320:key 109";
    s += ";if mode=1;" + Hold(799, 300) + ";200:move 400,300" + census(202, "away") +
         ";210:key 49;212:key 49" + census(214, "double-one");
    // A right click on the minimap sends the picked general there, up the map, clear of the enemy
    // general he was making for, whose fight would not let a halt hold; H halts him, C sends him back
    // to his side's keep.
    s += ";220:rclick 760,490" + census(222, "sent") + census(320, "walked");
    s += ";322:text h" + census(330, "halted") + census(360, "still") + ";362:text c" +
         census(460, "called-back");
    // The scroll keys, one step each.
    int frame = 470;
    for (const KeyStep& k : kKeySteps) {
        s += ";" + std::to_string(frame) + ":key " + std::to_string(k.key) + census(frame + 10, k.name);
        frame += 20;
    }
    s += ";endif";
    // The pointer at each edge and corner, then back in the middle, where nothing scrolls.
    for (const EdgeRun& e : kEdgeRuns)
        s += ";if mode=1;" + Hold(e.x, e.y) + census(210, e.name) + ";212:move 400,300;endif";
    s += ";if mode=1";
    frame = 10;
    for (const KeyStep& k : kKeysAtTheCorner) {
        s += ";" + std::to_string(frame) + ":key " + std::to_string(k.key) + census(frame + 10, k.name);
        frame += 20;
    }
    // Space (typed, as the keyboard gives it) with nothing picked brings the view to the player's own
    // troops.
    s += ";" + std::to_string(frame) + ":text  " + census(frame + 10, "space");
    frame += 20;
    return s + ";endif;" + std::to_string(frame) + ":close";
}

// The view's corner as the hot-key group's second press puts it: the troop ten columns from the
// left and fourteen cells down, the row a multiple of four, the view within the map.
void ExpectCentredOn(const Census& c, int troop, const char* when) {
    const auto line = c.Troop(troop);
    ASSERT_TRUE(line.count("cell")) << when << ": no troop " << troop;
    const std::string cell = line.at("cell");
    const int x = std::atoi(cell.c_str()), y = std::atoi(cell.c_str() + cell.find(',') + 1);
    EXPECT_EQ(c.viewLeft, std::clamp(x - 10, 0, kMapColumns - kViewColumns)) << when << ", troop at " << cell;
    EXPECT_EQ(c.viewTop, std::clamp(y * 2 - 28, 0, kMapRows - kViewRows) & ~3)
        << when << ", troop at " << cell;
}

TEST(PlayerViewAndGroups, GroupsKeysAndTheScreensEdgesMoveTheViewWithinTheMap) {
    const player::Run run = PlaySteps("view_and_groups", Steps, 4000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int> general{kGeneral}, other{kOtherGeneral};

    const Census one = run.State("group-one"), two = run.State("group-two");
    ASSERT_EQ(one.groups.count(0), 1u) << "Ctrl+1 made no group 1";
    EXPECT_EQ(one.groups.at(0), general);
    ASSERT_EQ(two.groups.count(1), 1u) << "Ctrl+2 made no group 2";
    EXPECT_EQ(two.groups.at(1), other);
    EXPECT_EQ(two.groups.at(0), general) << "group 1 is kept beside the new one";
    EXPECT_EQ(two.selected, other);

    const Census digit = run.State("digit-one");
    EXPECT_EQ(digit.selected, general) << "1 picks group 1 again";
    EXPECT_EQ(digit.viewLeft, two.viewLeft) << "a single press leaves the view where it was";
    EXPECT_EQ(digit.viewTop, two.viewTop);
    const Census tab = run.State("tab");
    EXPECT_EQ(tab.selected, other) << "Tab steps to group 2";
    ExpectCentredOn(tab, kOtherGeneral, "after Tab");

    const Census away = run.State("away"), twice = run.State("double-one");
    ASSERT_EQ(away.viewLeft, kLastLeft) << "the pointer at the right edge took the view away";
    EXPECT_EQ(twice.selected, general);
    ExpectCentredOn(twice, kGeneral, "after 1 pressed twice");

    // Sent by the minimap towards its upper right: he walks there, and stays picked.
    const auto from = run.State("sent").Troop(kGeneral), to = run.State("walked").Troop(kGeneral);
    ASSERT_TRUE(from.count("cell") && to.count("cell"));
    const int fromX = std::atoi(from.at("cell").c_str()), toX = std::atoi(to.at("cell").c_str());
    EXPECT_GE(toX - fromX, 5) << "the general walked from " << from.at("cell") << " to " << to.at("cell");
    EXPECT_EQ(run.State("walked").selected, general);
    const Census halted = run.State("halted"), still = run.State("still");
    EXPECT_EQ(halted.Troop(kGeneral).at("state"), "10") << "H halts the picked general";
    EXPECT_EQ(still.Troop(kGeneral).at("cell"), halted.Troop(kGeneral).at("cell")) << "and he stays";
    const int haltedX = std::atoi(still.Troop(kGeneral).at("cell").c_str());
    const int backX = std::atoi(run.State("called-back").Troop(kGeneral).at("cell").c_str());
    EXPECT_LE(backX, haltedX - 5) << "C sends him back towards the keep, at the map's left";

    Census before = twice;
    for (const KeyStep& k : kKeySteps) {
        const Census after = run.State(k.name);
        EXPECT_EQ(after.viewLeft, before.viewLeft + k.columns) << k.name;
        EXPECT_EQ(after.viewTop, before.viewTop + k.rows) << k.name;
        before = after;
    }
    for (const EdgeRun& e : kEdgeRuns) {
        const Census c = run.State(e.name);
        EXPECT_EQ(c.viewLeft, e.left) << e.name;
        EXPECT_EQ(c.viewTop, e.top == -1 ? before.viewTop : e.top) << e.name;
        before = c;
    }
    for (const KeyStep& k : kKeysAtTheCorner) {
        const Census c = run.State(k.name);
        EXPECT_EQ(c.viewLeft, 0) << k.name;
        EXPECT_EQ(c.viewTop, 0) << k.name;
    }
    // By now the picked general has fallen and nothing is picked: Space centres the view on a field
    // troop of the player's kingdom (the demo's first), out of the map's corner.
    const Census space = run.State("space");
    ASSERT_TRUE(space.selected.empty());
    ASSERT_GT(space.viewLeft + space.viewTop, 0) << "Space left the view in the corner";
    bool onOwnTroop = false;
    for (const std::string& l : space.lines) {
        const size_t at = l.find(" cell ");
        if (l.rfind("field of 1 troop ", 0) != 0 || at == std::string::npos) continue;
        const int x = std::atoi(l.c_str() + at + 6), y = std::atoi(l.c_str() + l.find(',', at) + 1);
        onOwnTroop |= space.viewLeft == std::clamp(x - 10, 0, kMapColumns - kViewColumns) &&
                      space.viewTop == std::clamp(y * 2 - 28, 0, kMapRows - kViewRows);
    }
    EXPECT_TRUE(onOwnTroop) << "the view at " << space.viewLeft << "," << space.viewTop
                            << " is centred on no troop of the player's kingdom";
}

} // namespace
