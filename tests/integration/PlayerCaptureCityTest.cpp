// A person takes a city: from the main menu into a battle of the stage list, the view moved over
// the river by the minimap, a company picked where it is drawn and sent at the enemy's keep with a
// right click once the keep's gate stands open; the census beside each dump shows the city change
// hands, and the keep's roofs take the colours of the new owner.
#include "PlayerRun.h"

#include "DemoNationRamps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kFerry = 4; // blue's city across the river
constexpr int kRed = 1, kBlue = 2;
// The ferry's keep in the view the minimap gives: its roofs, walls and courtyard.
constexpr Box kFerryKeep{300, 220, 500, 420};

// A colour of the nation's ramp as the frame dump shows it: through the display's 5-6-5 pixel.
Rgb Shown(int nation, int entry) {
    const uint16_t p = demoramps::Pixel(nation, entry);
    auto widen = [](int v, int bits) { return uint8_t((v << (8 - bits)) | (v >> (2 * bits - 8))); };
    return {widen(p >> 11, 5), widen((p >> 5) & 63, 6), widen(p & 31, 5)};
}

// Pixels of the keep's two roof shades in the nation's colours.
int RoofPixels(const Frame& f, int nation) {
    return f.Count(kFerryKeep, Shown(nation, 5)) + f.Count(kFerryKeep, Shown(nation, 6));
}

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

    // The keep is drawn in its holder's colours: blue roofs while blue holds it, red ones once red
    // has taken it, though the castle's pictures are the same.
    const Frame held = run.Dump("before");
    ASSERT_TRUE(held.Valid());
    EXPECT_GT(RoofPixels(held, kBlue), 1000);
    EXPECT_EQ(RoofPixels(held, kRed), 0);
    EXPECT_GT(RoofPixels(frame, kRed), 1000);
    EXPECT_EQ(RoofPixels(frame, kBlue), 0);
}

} // namespace
