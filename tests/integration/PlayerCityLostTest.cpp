// A person building in his keep while blue besieges it: the building he places as the keep is struck
// and its general beaten is bought by his click, and when the keep falls with the building window
// open and a house still carried over a plot, everything of the keep lets go. Its panels close,
// the click on the plot buys nothing for blue, and MENU opens the game menu.
#include "KeepPanelLooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kPineKeep = 1;
constexpr int kFarmPrice = 100;
constexpr Box kStatusBar{0, 0, 800, 26};
constexpr Box kCommandPanel{500, 330, 800, 425}; // above the minimap
constexpr Box kBuildWindow{250, 140, 550, 330};
constexpr Box kRightPlot{480, 60, 720, 200};
constexpr Box kGameMenu{300, 130, 500, 450};

std::string Of(const Census& c, const char* key) {
    const auto city = c.City(kPineKeep);
    return city.count(key) ? city.at(key) : "";
}

int Gold(const Census& c) {
    return std::stoi(Of(c, "gold"));
}

int Framed(const Frame& f, const Box& b) {
    return f.Count(b, kGoldFrame);
}

class PlayerCityLost : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run = new player::Run(Play("city_lost", 2600, 400)); }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    static player::Run* run;
};

player::Run* PlayerCityLost::run = nullptr;

TEST_F(PlayerCityLost, AHouseCarriedWhileTheKeepIsStruckIsBoughtByTheClick) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const Census struck = run->State("struck"), bought = run->State("bought");
    ASSERT_EQ(struck.mode, 1);
    EXPECT_EQ(Of(struck, "owner"), "1");
    EXPECT_LT(std::stoi(Of(struck, "strength")), 400) << "the keep is under attack";
    // The troop list is drawn anew as the keep's general is struck; the click still reaches the map.
    EXPECT_EQ(Gold(struck) - Gold(bought), kFarmPrice);
}

TEST_F(PlayerCityLost, AKeepLostWithItsPanelOpenLetsGoOfItAndBuysNothing) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const Frame held = run->Dump("held"), lost = run->Dump("lost"), clicked = run->Dump("clicked"),
                menu = run->Dump("menu");
    for (const Frame* f : {&held, &lost, &clicked, &menu})
        ASSERT_TRUE(f->Valid());

    // Before the fall: the keep red, its panels and the building window open, the house blue.
    EXPECT_EQ(Of(run->State("held"), "owner"), "1");
    EXPECT_GT(Framed(held, kCommandPanel), 500) << Framed(held, kCommandPanel);
    EXPECT_GT(Framed(held, kBuildWindow), 1000);
    EXPECT_GT(BlueTint(held, kRightPlot), 3000);

    // Blue holds it: the status bar, the command panel and the building window are gone and no
    // house is carried.
    const Census fallen = run->State("lost");
    ASSERT_EQ(fallen.mode, 1) << "the battle goes on";
    EXPECT_EQ(Of(fallen, "owner"), "2");
    EXPECT_LT(Framed(lost, kStatusBar), 100);
    EXPECT_LT(Framed(lost, kCommandPanel), 100);
    EXPECT_LT(Framed(lost, kBuildWindow), 100);
    EXPECT_EQ(BlueTint(lost, kRightPlot), 0);

    // The click on the plot buys nothing in blue's keep.
    EXPECT_EQ(Of(run->State("clicked"), "owner"), "2");
    EXPECT_EQ(Gold(run->State("clicked")), Gold(fallen));

    // MENU takes the click: the game menu stands over the map.
    EXPECT_EQ(run->State("menu").mode, 1);
    EXPECT_GT(Framed(menu, kGameMenu), 500);
    EXPECT_LT(Framed(clicked, kGameMenu), 100);
}

} // namespace
