// A castle that grows keeps its tower: on the market road's first stage a person picks his keep, whose
// right corner carries its tower, puts its panel away, picks it again and grows it by the code line
// (F9, "morrowax", Enter). The growth stamps the tower's footprint over its corner: the tower and the
// walls beside it stay drawn as they stood, its cell and the three below it stop a walker, and the
// tower, at full strength, keeps its bow.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1;
// The keep's right corner with its tower and the walls that meet there, as the view shows them once
// the keep is picked.
constexpr Box kTowerCorner{480, 240, 660, 380};

struct Post {
    bool found = false;
    int x = 0, y = 0, hp = 0, max = 0, blocks = -1, type = -1, reachFrom = -1, reachTo = -1;
};

Post TowerOf(const Census& c, int city) {
    static const std::regex tower(
        "tower of (\\d+) slot \\d+ troop \\d+ owner \\d+ cell (\\d+),(\\d+) hp (-?\\d+) "
        "max (\\d+) state \\d+ aim \\d+ blocks (\\d+) type (-?\\d+) reach (-?\\d+)-(-?\\d+)");
    std::smatch s;
    for (const std::string& line : c.lines)
        if (std::regex_search(line, s, tower) && s.position(0) == 0 && std::stoi(s[1]) == city)
            return {true,
                    std::stoi(s[2]),
                    std::stoi(s[3]),
                    std::stoi(s[4]),
                    std::stoi(s[5]),
                    std::stoi(s[6]),
                    std::stoi(s[7]),
                    std::stoi(s[8]),
                    std::stoi(s[9])};
    return {};
}

TEST(PlayerTowerUpgrade, AGrownCastleKeepsItsTowerDrawnBlockingAndArmed) {
    const player::Run run = PlaySteps(
        "tower-upgrade",
        [](const std::filesystem::path& out) {
            const std::string o = out.string();
            return "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 308,348;"
                   "50:click 100,560;await mode=1;30:click 400,60;60:click 400,60;90:click 400,60;"
                   "120:click 400,60;150:click 400,60;180:click 400,60;200:click 400,250;210:click "
                   "150,100;220:dump " +
                   o +
                   "/before.bmp;230:click 400,290;240:key 120;250:text morrowax;260:key 13;270:click "
                   "150,100;290:dump " +
                   o + "/grown.bmp;300:close";
        },
        1200, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Census before = run.State("before"), grown = run.State("grown");
    ASSERT_EQ(before.City(kKeep).at("scale"), "3");
    ASSERT_EQ(grown.City(kKeep).at("scale"), "4") << "the code line did not grow the keep";

    const Post was = TowerOf(before, kKeep), is = TowerOf(grown, kKeep);
    ASSERT_TRUE(was.found && is.found);
    EXPECT_EQ(std::tie(is.x, is.y), std::tie(was.x, was.y));
    EXPECT_EQ(is.blocks, 4) << "the grown tower's cells let a walker through";
    EXPECT_EQ(is.hp, is.max);
    EXPECT_EQ(is.type, was.type) << "the tower lost its bow";
    EXPECT_EQ(std::tie(is.reachFrom, is.reachTo), std::tie(was.reachFrom, was.reachTo));
    EXPECT_GT(is.reachTo, 0);

    // The same view before and after: the corner looks as it did, tower and walls alike.
    const Frame a = run.Dump("before"), b = run.Dump("grown");
    ASSERT_TRUE(a.Valid() && b.Valid());
    EXPECT_EQ(Changed(a, b, kTowerCorner.x0, kTowerCorner.y0, kTowerCorner.x1, kTowerCorner.y1), 0)
        << "the growth redrew the tower's corner";
}

} // namespace
