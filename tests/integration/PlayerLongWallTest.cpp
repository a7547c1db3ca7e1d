// A long trip through the waypoint graph: on the third act's first stage a long wall runs east
// from the map's west edge north of blue's keep and turns south at its far end. Blue's company of
// spearmen, sent from south of the wall into the strip beyond it, finds no way within its search's
// bounds; the waypoints laid in the map lead it round the wall's far end into the strip.
#include "DemoLongWall.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace player;
using namespace demolongwall;

struct Cell {
    int x = -1, y = -1;
};

Cell ParseCell(const std::string& text) {
    Cell c;
    if (std::sscanf(text.c_str(), "%d,%d", &c.x, &c.y) != 2) c = {};
    return c;
}

// The troop's census line: where it stands, and the rest of its route through the graph with the
// route's mode ("route X,Y ... mode M"), when it follows one.
struct Walker {
    Cell cell;
    int state = -1;
    std::vector<std::string> route;
    int mode = -1;
};

Walker Read(const Census& c, int id) {
    Walker w;
    const std::string key = " troop " + std::to_string(id) + " ";
    for (const std::string& l : c.lines) {
        if (l.rfind("field of", 0) != 0 || l.find(key) == std::string::npos) continue;
        std::istringstream in(l);
        std::string word;
        while (in >> word) {
            if (word == "cell" && in >> word) w.cell = ParseCell(word);
            if (word == "state") in >> w.state;
            if (word != "route") continue;
            while (in >> word && word != "mode")
                w.route.push_back(word);
            in >> w.mode;
        }
    }
    return w;
}

// The census's waypoint lines, by their waypoint: "route X,Y links ...".
std::set<std::string> Waypoints(const Census& c) {
    std::set<std::string> out;
    for (const std::string& l : c.lines)
        if (l.rfind("route ", 0) == 0) {
            std::istringstream in(l.substr(6));
            std::string cell;
            in >> cell;
            out.insert(cell);
        }
    return out;
}

TEST(PlayerLongWall, ACompanySentBeyondTheWallGoesRoundItByTheWaypoints) {
    const player::Run run = Play("long_wall", 3000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The graph holds the map's waypoints.
    std::set<std::string> laid;
    for (const auto& [x, y] : kWaypointCells)
        laid.insert(std::to_string(x) + "," + std::to_string(y));
    const Census strip = run.State("strip");
    ASSERT_EQ(strip.mode, 1);
    EXPECT_EQ(Waypoints(strip), laid);

    // The click picked the company where it stands.
    const Census picked = run.State("picked");
    ASSERT_EQ(picked.selected.size(), 1u);
    const int company = picked.selected[0];
    const Walker before = Read(picked, company);
    EXPECT_EQ(before.cell.x, kCompanyX);
    EXPECT_EQ(before.cell.y, kCompanyY);
    EXPECT_TRUE(before.route.empty());

    // Sent off, it follows a route of waypoints.
    const Walker off = Read(run.State("walk260"), company);
    EXPECT_EQ(off.mode, 1);
    ASSERT_FALSE(off.route.empty());
    for (const std::string& step : off.route)
        EXPECT_TRUE(laid.count(step)) << step << " is no waypoint";

    // Round the wall's far end, never through it, into the strip.
    int roundTheEnd = -1, inStrip = -1;
    Walker last;
    for (int frame = 260; frame <= 1200; frame += 20) {
        const Walker w = Read(run.State(("walk" + std::to_string(frame)).c_str()), company);
        ASSERT_GE(w.cell.x, 0) << frame;
        EXPECT_FALSE(w.cell.y == kWallRow && w.cell.x <= kWallEast) << frame << ": on the wall";
        EXPECT_FALSE(w.cell.x == kWallEast && w.cell.y <= kWallSouth) << frame << ": on the wall";
        if (roundTheEnd < 0 && w.cell.x > kWallEast) roundTheEnd = frame;
        if (inStrip < 0 && w.cell.y < kWallRow) inStrip = frame;
        last = w;
    }
    ASSERT_GE(roundTheEnd, 0) << "the company never went round the wall's far end";
    ASSERT_GE(inStrip, 0) << "the company never got into the strip";
    EXPECT_LT(roundTheEnd, inStrip);
    // A route's troop halts where its second leg ends: here the route's last waypoint, in the strip
    // beyond the wall near the cell it was sent to.
    EXPECT_EQ(std::to_string(last.cell.x) + "," + std::to_string(last.cell.y), off.route.back());
    EXPECT_LT(last.cell.y, kWallRow);
    EXPECT_EQ(last.state, 10);
}

} // namespace
