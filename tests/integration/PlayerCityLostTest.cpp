// A person building in his keep while blue besieges it: the building he places as the keep is struck
// and its general beaten is bought by his click, and when the keep falls with the building window
// open and a house still carried over a plot, everything of the keep lets go. Its panels close,
// the click on the plot buys nothing for blue, and MENU opens the game menu. The keep taken shows the
// taker's flag while it plays, and, its garrison beaten down, burns: the demo's own pictures.
#include "KeepPanelLooks.h"

#include "DemoEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// The keep with its walls and what rises behind them.
constexpr Box kKeep{150, 100, 650, 450};

// A colour of the demo's pictures as the frame dump shows it: through the display's 5-6-5 pixel.
Rgb Shown(demoeffects::Colour c) {
    auto widen = [](int v, int bits) { return uint8_t((v << (8 - bits)) | (v >> (2 * bits - 8))); };
    return {widen(c.r >> 3, 5), widen(c.g >> 2, 6), widen(c.b >> 3, 5)};
}

// Pixels of the flames' three colours within the box: each colour, the least of them.
int FlamePixels(const Frame& f, const Box& b) {
    int least = f.Count(b, Shown(demoeffects::kFlameRed));
    for (demoeffects::Colour c : {demoeffects::kFlameOrange, demoeffects::kFlameYellow})
        least = std::min(least, f.Count(b, Shown(c)));
    return least;
}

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

TEST_F(PlayerCityLost, TheKeepTakenFliesTheTakersFlagOnceAndBurns) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const Frame held = run->Dump("held"), taken = run->Dump("taken"), lost = run->Dump("lost");
    ASSERT_TRUE(held.Valid() && taken.Valid() && lost.Valid());
    const Rgb flag = Shown(demoeffects::kFlagGold);
    // Red's keep stands unburnt and flies no flag of a taker.
    EXPECT_EQ(FlamePixels(held, kKeep), 0);
    EXPECT_EQ(held.Count(kKeep, flag), 0);
    // Blue takes it: its flag waves over the keep while it plays, then is gone.
    EXPECT_EQ(Of(run->State("taken"), "owner"), "2");
    EXPECT_GT(taken.Count(kKeep, flag), 500) << "no flag over the keep just taken";
    EXPECT_EQ(lost.Count(kKeep, flag), 0) << "the flag stayed";
    // Its garrison beaten down, the garrison's fires rise over it and go on burning.
    EXPECT_GT(FlamePixels(taken, kKeep), 300) << "the fallen keep shows no fire";
    EXPECT_GT(FlamePixels(lost, kKeep), 300) << "the fire went out";
    EXPECT_EQ(FlamePixels(lost, {0, 0, 800, 90}) + FlamePixels(lost, {0, 460, 800, 600}), 0)
        << "fire drawn away from the keep";
}

} // namespace
