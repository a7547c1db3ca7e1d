// A person takes an enemy fort with his bands: on EASY, a box picks two generals below his keep,
// the minimap takes the view to red's fort and a right click on its keep sends them at it. Its gate
// stands shut against them, so a right click on the gate turns them on it: they break it, storm the
// fort through it until its guards are gone, walk in and the fort is blue's; both go inside it.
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

// The state of the city's gate (0 shut, 1 open, 2 broken), or -1 without one.
int GateState(const Census& c, int city) {
    const std::string key = " city " + std::to_string(city) + " state ";
    for (const std::string& line : c.lines)
        if (line.rfind("gate of ", 0) == 0)
            if (const size_t at = line.find(key); at != std::string::npos)
                return std::stoi(line.substr(at + key.size()));
    return -1;
}

// Whether the troop's census line files it in the city's unit list.
bool Inside(const Census& c, int troop, int city) {
    const std::string key = "inside " + std::to_string(city) + " troop " + std::to_string(troop) + " ";
    for (const std::string& line : c.lines)
        if (line.rfind(key, 0) == 0) return true;
    return false;
}

TEST(PlayerFortTaken, TwoBandsSentAtTheFortsKeepTakeIt) {
    const player::Run run = Play("fort_taken", 2800, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"box", "fort", "taken"})
        ASSERT_TRUE(run.Dump(name).Valid()) << name;

    const Census box = run.State("box");
    EXPECT_EQ(box.selected, (std::vector<int>{kLuMin, kZhaoFeng}));
    EXPECT_EQ(box.City(kRiverFort).at("owner"), "2");
    EXPECT_NE(box.City(kRiverFort).at("strength"), "0") << "the fort starts guarded";

    EXPECT_EQ(GateState(box, kRiverFort), 0) << "the fort's gate starts shut";

    const Census taken = run.State("taken");
    EXPECT_EQ(taken.mode, 1) << "the battle goes on";
    EXPECT_EQ(GateState(taken, kRiverFort), 2) << "the bands came in through the broken gate";
    EXPECT_EQ(taken.City(kRiverFort).at("owner"), "1");
    EXPECT_EQ(Cities(taken, 1), Cities(box, 1) + 1);
    EXPECT_EQ(Cities(taken, 2), Cities(box, 2) - 1);
    // The first band in takes the fort, the second comes to a fort of its own side: both generals
    // go in by the gate and wait inside, hidden, the fort's units.
    EXPECT_GE(std::stoi(taken.City(kRiverFort).at("units")), 2);
    for (int troop : {kLuMin, kZhaoFeng}) {
        SCOPED_TRACE(troop);
        EXPECT_TRUE(Inside(taken, troop, kRiverFort));
        EXPECT_EQ(taken.Troop(troop).at("hidden"), "1");
        EXPECT_EQ(taken.Troop(troop).at("home"), std::to_string(kRiverFort));
        EXPECT_EQ(taken.Troop(troop).at("owner"), "1");
    }
}

// A band of archers sent at a fort's keep stands by its back tower and shoots: its arrows wear
// the fort's strength down until it is empty; the gate still stands shut, so a right click turns
// the band on it: it breaks the gate, walks in through it and takes the fort. Blue's other bands
// take red's other city meanwhile, so the fort's fall is counted from the broken gate on.
TEST(PlayerFortTaken, ArchersSentAtTheKeepWearTheFortDownFromItsBackTower) {
    constexpr int kRedFort = 3, kXinRu = 101;
    const player::Run run = Play("back_tower", 1800, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"box", "fort", "storm", "broken", "taken"})
        ASSERT_TRUE(run.Dump(name).Valid()) << name;

    const Census box = run.State("box");
    EXPECT_EQ(box.selected, (std::vector<int>{kXinRu}));
    EXPECT_EQ(box.City(kRedFort).at("owner"), "2");
    const int guarded = std::stoi(box.City(kRedFort).at("strength"));
    EXPECT_GT(guarded, 0) << "the fort starts guarded";

    const Census storm = run.State("storm");
    EXPECT_EQ(storm.Troop(kXinRu).at("target"), std::to_string(kRedFort));
    EXPECT_LT(std::stoi(storm.City(kRedFort).at("strength")), guarded) << "the arrows strike the fort";
    EXPECT_EQ(GateState(storm, kRedFort), 0) << "the fort's gate stands shut against the band";

    const Census broken = run.State("broken");
    EXPECT_EQ(GateState(broken, kRedFort), 2) << "the band broke the gate";
    EXPECT_EQ(broken.City(kRedFort).at("owner"), "2") << "the fort stands red until the band walks in";
    EXPECT_EQ(broken.City(kRedFort).at("strength"), "0") << "the arrows emptied the fort";
    EXPECT_EQ(broken.Troop(kXinRu).at("target"), std::to_string(kRedFort));

    const Census taken = run.State("taken");
    EXPECT_EQ(GateState(taken, kRedFort), 2) << "the band came in through the broken gate";
    EXPECT_EQ(taken.City(kRedFort).at("owner"), "1");
    EXPECT_EQ(Cities(taken, 1), Cities(broken, 1) + 1);
    EXPECT_EQ(Cities(taken, 2), Cities(broken, 2) - 1);
    EXPECT_TRUE(Inside(taken, kXinRu, kRedFort));
    EXPECT_EQ(taken.Troop(kXinRu).at("home"), std::to_string(kRedFort));
}

} // namespace
