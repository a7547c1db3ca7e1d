// A person packs all of his keep's gold into a convoy (CONVOY, GOLD, SEND), picks the convoy on the
// map and leads it back into the keep's yard by a right click. The gold leaves the keep with the
// convoy and comes back once when it goes in; unloaded, the convoy is gone from the kingdom's field
// list for the rest of the battle, not left walking the yard hidden and going in again and again.
// A second convoy with all the keep's food and no gold (so no strength) travels all the same and
// brings the food back before it goes.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1, kConvoyPerson = 441;

int KeepGold(const Census& c) {
    return std::stoi(c.City(kKeep).at("gold"));
}

int KeepFood(const Census& c) {
    return std::stoi(c.City(kKeep).at("food"));
}

// The census lines of convoys, wherever they stand.
std::vector<std::string> Convoys(const Census& c) {
    std::vector<std::string> out;
    for (const std::string& line : c.lines)
        if (line.find(" troop ") != std::string::npos &&
            line.find(" person " + std::to_string(kConvoyPerson) + " ") != std::string::npos)
            out.push_back(line);
    return out;
}

TEST(PlayerConvoyUnload, ConvoysOfGoldAndOfFoodBringTheirLoadBackIntoTheKeepOnceAndLeaveTheField) {
    const player::Run run = Play("convoy_unload", 4300, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"opened", "packed", "sent", "picked", "early", "foodpacked", "foodsent",
                             "foodpicked", "foodway", "later", "last"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }
    const int gold = KeepGold(run.State("opened")), food = KeepFood(run.State("opened"));
    ASSERT_GT(gold, 0);
    ASSERT_GT(food, 0);
    EXPECT_TRUE(Convoys(run.State("opened")).empty());

    // Packed, the gold has left the keep; sent, it travels as the convoy's strength.
    EXPECT_EQ(KeepGold(run.State("packed")), 0);
    const std::vector<std::string> sent = Convoys(run.State("sent"));
    ASSERT_EQ(sent.size(), 1u) << "no convoy was sent";
    ASSERT_EQ(sent[0].rfind("field of 1 troop ", 0), 0u) << sent[0];
    const int id = std::stoi(sent[0].substr(std::string("field of 1 troop ").size()));
    const Census picked = run.State("picked");
    EXPECT_EQ(picked.Troop(id).at("hp"), std::to_string(gold));
    EXPECT_EQ(picked.Troop(id).at("hidden"), "0");
    EXPECT_EQ(KeepGold(picked), 0);
    ASSERT_EQ(picked.selected, std::vector<int>{id}) << "the convoy was not picked";

    // Led in, it gives the keep its gold back once and is gone.
    const Census early = run.State("early");
    EXPECT_EQ(KeepGold(early), gold);
    EXPECT_EQ(KeepFood(early), food);
    EXPECT_TRUE(early.Troop(id).empty()) << "the unloaded convoy lives on";
    EXPECT_TRUE(Convoys(early).empty());

    // The food's convoy has no strength, yet it stands, is picked and walks with its load.
    EXPECT_EQ(KeepFood(run.State("foodpacked")), 0);
    const std::vector<std::string> foodSent = Convoys(run.State("foodsent"));
    ASSERT_EQ(foodSent.size(), 1u) << "no convoy stands once the food is sent";
    const int foodId = std::stoi(foodSent[0].substr(std::string("field of 1 troop ").size()));
    for (const char* name : {"foodpicked", "foodway"}) {
        SCOPED_TRACE(name);
        const Census c = run.State(name);
        ASSERT_FALSE(c.Troop(foodId).empty()) << "the convoy went before it came in";
        EXPECT_EQ(c.Troop(foodId).at("hp"), "0");
        EXPECT_EQ(c.Troop(foodId).at("mp"), std::to_string(food));
        EXPECT_EQ(c.selected, std::vector<int>{foodId});
        EXPECT_EQ(KeepFood(c), 0);
    }
    EXPECT_NE(run.State("foodway").Troop(foodId).at("cell"), run.State("foodpicked").Troop(foodId).at("cell"))
        << "the convoy did not set off";

    // In, the food is back once; neither convoy is left, weeks and months on alike.
    for (const char* name : {"later", "last"}) {
        SCOPED_TRACE(name);
        const Census c = run.State(name);
        EXPECT_EQ(KeepGold(c), gold);
        EXPECT_EQ(KeepFood(c), food);
        EXPECT_TRUE(c.Troop(id).empty());
        EXPECT_TRUE(c.Troop(foodId).empty()) << "the unloaded convoy lives on";
        EXPECT_TRUE(Convoys(c).empty());
    }
}

} // namespace
