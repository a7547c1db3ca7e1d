// "Ferry Held", the second act's second stage: Tide Ferry has barred its gate, and its folk unbar it
// when a troop of blue comes to the ground before it. The stage's story stamps the open gate into
// the map, which clears the gate's line, and links the waypoints in the forecourt and before the
// gate; Zhao Feng, sent into the forecourt, walks in through the gateway.
#include "DemoBarredGate.h"
#include "DemoCastle.h"
#include "DemoGates.h"
#include "DemoMapPlans.h"
#include "GatewayPixels.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace player;

constexpr int kZhaoFeng = 100;
constexpr int kFerrySite = 3, kAct2Second = 24;
// The view the minimap click gives, with Tide Ferry's gate in it.
constexpr int kViewLeft = 19, kViewTop = 72;

struct Ferry {
    int x = 0, row = 0; // the castle's top cell
    int gateX = 0, gateY = 0;
    int32_t inside[2] = {}, outside[2] = {};
    Ferry() {
        const demomaps::CastleSite& site = demomaps::PlanOf(kAct2Second).castles[kFerrySite];
        x = site.x;
        row = site.y;
        int32_t cx = 0, cy = 0;
        demogates::GateCentre(x, row, 0, cx, cy);
        gateX = cx;
        gateY = cy;
        demobarredgate::Waypoints(x, row, inside, outside);
    }
    std::string Node(const int32_t n[2]) const { return std::to_string(n[0]) + "," + std::to_string(n[1]); }
    // The forecourt behind the gate's line, which the barred gate shuts off.
    bool InForecourt(const std::string& cell) const {
        const size_t comma = cell.find(',');
        if (comma == std::string::npos) return false;
        const int cx = std::stoi(cell.substr(0, comma)), cy = std::stoi(cell.substr(comma + 1));
        const int wall = democastle::CastleSide(0) - 1;
        for (int w = democastle::kForecourtFirst + 1; w < democastle::kForecourtLast; ++w) {
            int column = 0, mapRow = 0;
            democastle::CastleCell(x, row, wall + 1, w, column, mapRow);
            if (column == cx && mapRow == 2 * cy) return true;
        }
        return false;
    }
};

// The census's waypoint lines: "route X,Y links ...".
std::vector<std::string> Routes(const Census& c) {
    std::vector<std::string> out;
    for (const std::string& l : c.lines)
        if (l.rfind("route ", 0) == 0) out.push_back(l);
    return out;
}

DoorMatch Gateway(const player::Run& run, const char* dump, const Ferry& f, int state, int other) {
    const Frame frame = run.Dump(dump);
    EXPECT_TRUE(frame.Valid()) << dump;
    return MatchGateway(frame, (f.gateX - kViewLeft) * 40, (2 * f.gateY - kViewTop) * 10, state, other);
}

TEST(PlayerFerryGate, BlueBeforeTheBarredGateUnbarsItAndWalksInThroughIt) {
    const player::Run run = Play("ferry_gate", 6000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Ferry f;
    const std::string in = f.Node(f.inside), out = f.Node(f.outside);

    const Census ferry = run.State("ferry");
    ASSERT_EQ(ferry.viewLeft, kViewLeft) << "the minimap took the view to Tide Ferry";
    ASSERT_EQ(ferry.viewTop, kViewTop);
    ASSERT_EQ(ferry.selected, std::vector<int>{kZhaoFeng});
    EXPECT_EQ(ferry.City(4).at("owner"), "2") << "Tide Ferry is the Scarlet Tide's";

    // Barred: shut in its gateway, and the waypoints either side not linked, since no search gets
    // from one to the other.
    const Census barred = run.State("barred");
    EXPECT_EQ(Routes(barred),
              (std::vector<std::string>{"route " + in + " links", "route " + out + " links"}));
    const DoorMatch shut = Gateway(run, "barred", f, 0, 1);
    ASSERT_GT(shut.pixels, 500);
    EXPECT_GT(shut.matched, shut.pixels / 4) << "the barred gate is drawn shut";
    EXPECT_FALSE(f.InForecourt(barred.Troop(kZhaoFeng).at("cell")));

    // Unbarred once Zhao Feng came before it: drawn open, its waypoints linked.
    const Census unbarred = run.State("unbarred");
    EXPECT_EQ(Routes(unbarred),
              (std::vector<std::string>{"route " + in + " links " + out, "route " + out + " links " + in}));
    const DoorMatch open = Gateway(run, "unbarred", f, 1, 0), stillShut = Gateway(run, "unbarred", f, 0, 1);
    EXPECT_GT(open.matched, open.pixels / 3) << "the gate is drawn open";
    EXPECT_LT(stillShut.matched, stillShut.pixels / 10) << "the shut leaves still stand";

    // Sent into the forecourt, he walks in through the gateway.
    int inForecourt = 0;
    for (int frame = 920; frame <= 1200; frame += 10) {
        const Census c = run.State(("in" + std::to_string(frame)).c_str());
        const auto troop = c.Troop(kZhaoFeng);
        ASSERT_FALSE(troop.empty()) << frame;
        inForecourt += f.InForecourt(troop.at("cell"));
    }
    EXPECT_GT(inForecourt, 0) << "Zhao Feng never got into the forecourt";
}

} // namespace
