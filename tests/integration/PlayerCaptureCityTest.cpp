// A person takes a city: from the main menu into a battle of the stage list, the view moved over
// the river by the minimap, a company picked where it is drawn and sent at the enemy's keep with a
// right click; the census beside each dump shows the city change hands.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kFerry = 4; // blue's city across the river

TEST(PlayerCaptureCity, ACompanySentAtAnEmptiedEnemyCityTakesIt) {
    const player::Run run = Play("capture_city", 2400, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The battle, the ferry blue's.
    const Census before = run.State("before");
    EXPECT_EQ(before.mode, 1);
    ASSERT_FALSE(before.City(kFerry).empty());
    EXPECT_EQ(before.City(kFerry).at("owner"), "2");

    // The click picks the company, a unit without a general: only such a unit can take a city.
    const Census picked = run.State("picked");
    ASSERT_EQ(picked.selected.size(), 1u);
    const int company = picked.selected[0];
    const auto unit = picked.Troop(company);
    ASSERT_FALSE(unit.empty());
    EXPECT_EQ(unit.at("owner"), "1");
    EXPECT_EQ(unit.at("followers"), "0");

    // The right click on the keep attacks it; with no one left inside, the company goes in at its
    // gate and takes it: the ferry is red's, red holds three cities and blue one.
    const Census taken = run.State("taken");
    EXPECT_EQ(taken.mode, 1) << "the battle goes on";
    EXPECT_EQ(taken.City(kFerry).at("owner"), "1");
    EXPECT_EQ(taken.City(kFerry).at("empty"), "0");
    int redCities = 0, blueCities = 0;
    for (const std::string& line : taken.lines) {
        if (line.rfind("kingdom 1 cities ", 0) == 0) redCities = std::stoi(line.substr(17));
        if (line.rfind("kingdom 2 cities ", 0) == 0) blueCities = std::stoi(line.substr(17));
    }
    EXPECT_EQ(redCities, 3);
    EXPECT_EQ(blueCities, 1);
    EXPECT_NE(taken.Troop(company).at("home"), "0") << "the company went into a city";

    // The frame of the taken city is a drawn battle: the panel's gold frame below the map.
    const Frame frame = run.Dump("taken");
    ASSERT_TRUE(frame.Valid());
    EXPECT_GT(frame.Count(0, 555, 800, 600, kGoldFrame) + frame.Count(0, 555, 800, 600, kButton), 100);
}

} // namespace
