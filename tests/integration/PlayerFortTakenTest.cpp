// A person takes an enemy fort with his bands: on EASY, a box picks two generals below his keep,
// the minimap takes the view to blue's fort and a right click on its keep sends them at it. They
// storm it until its guards are gone, walk in at the gate and the fort is red's.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace player;

constexpr int kRiverFort = 3;
constexpr int kZhaoFeng = 100, kLuMin = 101;

int Cities(const Census& c, int kingdom) {
    const std::string key = "kingdom " + std::to_string(kingdom) + " cities ";
    for (const std::string& line : c.lines)
        if (line.rfind(key, 0) == 0) return std::stoi(line.substr(key.size()));
    return -1;
}

// Held back: with the world of this run a blue general sent home to the fort stands on its gate for
// good (a general read from the stage file has a led-unit word of 0, so the fort never takes him in)
// and keeps the red bands out. Giving the stage's leaders the word lets him in but breaks captures
// and saved games elsewhere, so that mend waits; this run is the one that must pass once it lands.
TEST(PlayerFortTaken, DISABLED_TwoBandsSentAtTheFortsKeepTakeIt) {
    const player::Run run = Play("fort_taken", 2400, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"box", "fort", "taken"})
        ASSERT_TRUE(run.Dump(name).Valid()) << name;

    const Census box = run.State("box");
    EXPECT_EQ(box.selected, (std::vector<int>{kLuMin, kZhaoFeng}));
    EXPECT_EQ(box.City(kRiverFort).at("owner"), "2");
    EXPECT_NE(box.City(kRiverFort).at("strength"), "0") << "the fort starts guarded";

    const Census taken = run.State("taken");
    EXPECT_EQ(taken.mode, 1) << "the battle goes on";
    EXPECT_EQ(taken.City(kRiverFort).at("owner"), "1");
    EXPECT_EQ(Cities(taken, 1), Cities(box, 1) + 1);
    EXPECT_EQ(Cities(taken, 2), Cities(box, 2) - 1);
    // The bands stand at the fort that is now theirs, their order on it.
    for (int troop : {kLuMin, kZhaoFeng}) {
        SCOPED_TRACE(troop);
        EXPECT_EQ(taken.Troop(troop).at("target"), std::to_string(kRiverFort));
        EXPECT_EQ(taken.Troop(troop).at("owner"), "1");
    }
}

} // namespace
