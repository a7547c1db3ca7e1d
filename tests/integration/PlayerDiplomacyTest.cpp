// A person deals with the other kingdoms from the main panel's LIST: a gift to Red River is paid
// from his cities' gold and raises their goodwill, and the peace offered to Jade Hills is taken, so
// both kingdoms stand neutral toward each other; CLOSE puts the window away.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace player;

constexpr int kPlayer = 1, kRedRiver = 2, kJadeHills = 3;
constexpr int kGift = 100;
constexpr int kAllied = 1, kNeutral = 2, kAtWar = 3;

// The kingdom's relations ("relations") or goodwill ("goodwill") toward kingdoms 1, 2, ...
std::vector<int> Toward(const Census& c, int kingdom, const char* what) {
    for (const std::string& line : c.lines) {
        if (line.rfind("kingdom " + std::to_string(kingdom) + " ", 0) != 0) continue;
        const size_t at = line.find(std::string(" ") + what + " ");
        if (at == std::string::npos) return {};
        std::istringstream in(line.substr(at + std::string(what).size() + 2));
        std::vector<int> out;
        for (int v; in >> v;) {
            out.push_back(v);
            if (in.peek() == ',')
                in.get();
            else
                break;
        }
        return out;
    }
    return {};
}

int PlayerGold(const Census& c) {
    return std::stoi(c.City(1).at("gold")) + std::stoi(c.City(2).at("gold"));
}

TEST(PlayerDiplomacy, AGiftIsPaidAndRaisesGoodwillAndPeaceOfferedIsTaken) {
    const player::Run run = Play("diplomacy", 2000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"map", "kingdoms", "gift", "peace", "closed"})
        ASSERT_TRUE(run.Dump(name).Valid()) << name;

    // LIST: the window over the map, framed in gold; the player is at war with both kingdoms.
    const Frame map = run.Dump("map"), kingdoms = run.Dump("kingdoms");
    EXPECT_GT(Changed(map, kingdoms, 20, 80, 780, 470), 150000);
    EXPECT_GT(kingdoms.Count(20, 80, 780, 470, kGoldFrame), 2000);
    const Census before = run.State("kingdoms");
    ASSERT_EQ(Toward(before, kPlayer, "relations").size(), 3u);
    EXPECT_EQ(Toward(before, kPlayer, "relations"), (std::vector<int>{kAllied, kAtWar, kAtWar}));

    // GIFT, APPLY: the gold leaves the player's cities, Red River's goodwill grows, nothing else.
    const Census gift = run.State("gift");
    EXPECT_NEAR(PlayerGold(before) - PlayerGold(gift), kGift, 2) << "the cities' income runs meanwhile";
    EXPECT_GT(Toward(gift, kPlayer, "goodwill").at(kRedRiver - 1),
              Toward(before, kPlayer, "goodwill").at(kRedRiver - 1));
    EXPECT_EQ(Toward(gift, kPlayer, "relations"), Toward(before, kPlayer, "relations"));

    // PEACE, APPLY: Jade Hills takes it; both sides are neutral, red is still at war, and the row's
    // stance is drawn anew.
    const Census peace = run.State("peace");
    EXPECT_EQ(Toward(peace, kPlayer, "relations"), (std::vector<int>{kAllied, kAtWar, kNeutral}));
    EXPECT_EQ(Toward(peace, kJadeHills, "relations").at(kPlayer - 1), kNeutral);
    EXPECT_EQ(Toward(peace, kRedRiver, "relations").at(kPlayer - 1), kAtWar);
    EXPECT_GT(Changed(run.Dump("gift"), run.Dump("peace"), 418, 172, 478, 194), 30) << "Jade Hills' stance";
    EXPECT_LT(Changed(run.Dump("gift"), run.Dump("peace"), 418, 138, 478, 160), 5) << "Red River's stance";

    // CLOSE: the map again.
    EXPECT_LT(run.Dump("closed").Count(20, 80, 595, 390, kGoldFrame), 50);
    EXPECT_GT(kingdoms.Count(20, 80, 595, 390, kGoldFrame), 500);
    EXPECT_EQ(run.State("closed").mode, 1);
}

} // namespace
