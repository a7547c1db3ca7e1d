// A person recruits archers in his keep and posts them with the stock window's POST: the archers
// waiting in the stock go to the wall, the keep's captain (whose row the archers share) stays
// inside, and POST is grey once no archer waits.
#include "KeepPanelLooks.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace player;

constexpr int kKeep = 1;
constexpr Box kPost{376, 100, 420, 118}; // the stock window's POST

// The troops of the archers' row in the census lines that start with `where`, by id.
std::vector<std::string> ArchersIn(const Census& c, const std::string& where) {
    std::vector<std::string> ids;
    for (const std::string& line : c.lines)
        if (line.rfind(where + " ", 0) == 0 && line.find(" person 421 ") != std::string::npos) {
            const size_t at = line.find(" troop ") + 7;
            ids.push_back(line.substr(at, line.find(' ', at) - at));
        }
    return ids;
}

TEST(PlayerPostArchers, PostSendsTheArchersWaitingInTheStockToTheWallAndThenGreys) {
    const player::Run run = Play("post_archers", 2200, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"stock", "posted"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }
    const Census stock = run.State("stock"), posted = run.State("posted");
    const std::string inside = "inside " + std::to_string(kKeep),
                      reserve = "reserve of " + std::to_string(kKeep);

    // Two trained archers wait in the stock beside the captain inside; POST is lit.
    const std::vector<std::string> archers = ArchersIn(stock, reserve);
    ASSERT_EQ(archers.size(), 2u);
    const std::vector<std::string> captain = ArchersIn(stock, inside);
    ASSERT_EQ(captain.size(), 1u);
    EXPECT_EQ(stock.Troop(std::stoi(captain[0])).at("level"), "3");
    EXPECT_TRUE(Lit(run.Dump("stock"), kPost));

    // Posted: both archers stand in the field as the keep's own, the stock holds none, the captain
    // is still inside, and POST is grey.
    EXPECT_TRUE(ArchersIn(posted, reserve).empty());
    EXPECT_EQ(posted.City(kKeep).at("reserve"), "0");
    const std::vector<std::string> field = ArchersIn(posted, "field of 1");
    for (const std::string& id : archers) {
        EXPECT_NE(std::find(field.begin(), field.end(), id), field.end()) << "archer " << id;
        const auto line = posted.Troop(std::stoi(id));
        EXPECT_EQ(line.at("home"), std::to_string(kKeep)) << id;
        EXPECT_EQ(line.at("hidden"), "0") << id;
    }
    EXPECT_EQ(ArchersIn(posted, inside), captain) << "the captain stays in the keep";
    EXPECT_EQ(posted.City(kKeep).at("units"), stock.City(kKeep).at("units"));
    EXPECT_TRUE(Grey(run.Dump("posted"), kPost));
}

} // namespace
