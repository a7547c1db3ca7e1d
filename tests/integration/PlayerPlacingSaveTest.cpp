// A person carrying a building from his keep's BUILD window to its plot saves with Ctrl+S and looks
// at his saves with Ctrl+L: each screen takes his clicks (a slot, OK or CANCEL) while the house
// waits, and once the screen is gone the house is carried on and bought with a click on the plot.
#include "KeepPanelLooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1;
constexpr int kCampPrice = 100;
// The plot above the keep's left tower.
constexpr Box kLeftPlot{120, 90, 280, 170};

int Screens(const Census& c) {
    return int(std::count(c.windows.begin(), c.windows.end(), "SaveLoadScreen"));
}
int Gold(const Census& c) {
    return std::stoi(c.City(kKeep).at("gold"));
}

TEST(PlayerPlacingSave, SaveAndLoadScreensTakeTheClicksWhileABuildingIsCarried) {
    const player::Run run = Play("placing_save", 1200, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"placing", "save_open", "saved", "load_open", "resumed", "bought"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }
    EXPECT_GT(BlueTint(run.Dump("placing"), kLeftPlot), 3000) << "the house is carried over its plot";

    // Each screen stands after its slot's click, and its OK or CANCEL takes it away.
    for (const char* open : {"save_open", "load_open"})
        EXPECT_EQ(Screens(run.State(open)), 1) << open;
    for (const char* gone : {"saved", "resumed"}) {
        EXPECT_EQ(Screens(run.State(gone)), 0) << gone << ": the screen took no click";
        EXPECT_GT(BlueTint(run.Dump(gone), kLeftPlot), 3000) << gone << ": the house was dropped";
    }

    // Nothing was bought while the screens stood; the click on the plot buys the camp.
    EXPECT_EQ(Gold(run.State("placing")), Gold(run.State("resumed")));
    EXPECT_EQ(Gold(run.State("resumed")) - Gold(run.State("bought")), kCampPrice);
}

} // namespace
