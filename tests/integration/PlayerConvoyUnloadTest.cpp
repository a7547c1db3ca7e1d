// A person packs all of his keep's gold into a convoy (CONVOY, GOLD, SEND), picks the convoy on the
// map and leads it back into the keep's yard by a right click. The gold leaves the keep with the
// convoy and comes back once when it goes in; unloaded, the convoy is gone from the kingdom's field
// list for the rest of the battle, not left walking the yard hidden and going in again and again.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1, kConvoyPerson = 441;

int KeepGold(const Census& c) {
    return std::stoi(c.City(kKeep).at("gold"));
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

TEST(PlayerConvoyUnload, AConvoyLedIntoItsKeepBringsTheGoldBackOnceAndLeavesTheField) {
    const player::Run run = Play("convoy_unload", 4300, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"opened", "packed", "sent", "picked", "early", "later", "last"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }
    const int gold = KeepGold(run.State("opened"));
    ASSERT_GT(gold, 0);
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

    // Led in, it gives the keep its gold back once and is gone, weeks and months on alike.
    for (const char* name : {"early", "later", "last"}) {
        SCOPED_TRACE(name);
        const Census c = run.State(name);
        EXPECT_EQ(KeepGold(c), gold);
        EXPECT_TRUE(c.Troop(id).empty()) << "the unloaded convoy lives on";
        EXPECT_TRUE(Convoys(c).empty());
    }
}

} // namespace
