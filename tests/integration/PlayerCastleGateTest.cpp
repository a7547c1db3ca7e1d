// The castles of the demo's stages stand with their gates, as a person meets them on the market
// road's stage: a box picks Lu Min's and Zhao Feng's bands below Blue Keep, the minimap takes the
// view to red's River Fort and a right click on its gate sends both at it. Each gate stands bound
// to its castle and closed; it opens for its own side and closes behind it, holds closed against the
// bands that batter it, is broken, and its castle mends it day by day, through a save and its load
// too. Stage start used to delete every gate: a gate was bound only to a city on its centre cell,
// and every builder puts that centre in the gateway.
#include "PlayerRun.h"

#include "DemoGatePicture.h"
#include "GatewayPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace player;

constexpr int kBlue = 1, kRed = 2;
constexpr int kRiverFort = 3;
// The fort's gate: its centre, as the demo hangs it before the fort's lower-right wall.
constexpr int kFortGateX = 49, kFortGateY = 51;

struct Gate {
    int kingdom = 0, x = 0, y = 0, direction = 0, city = 0, state = -1, strength = 0, least = 0;
    // The repair mark and the days counted toward the next mend.
    int repair = 0, days = 0;
};

struct Unit {
    int troop = 0, owner = 0, x = 0, y = 0;
};

// One census of the run: its gates, the troops standing on the field and each kingdom's relations.
struct Moment {
    int frame = 0;
    std::vector<Gate> gates;
    std::vector<Unit> field;
    std::map<int, std::vector<int>> relations; // by kingdom, toward kingdoms 1, 2, ...
    std::map<int, int> cityOwner;

    const Gate* GateAt(int x, int y) const {
        for (const Gate& g : gates)
            if (g.x == x && g.y == y) return &g;
        return nullptr;
    }
    // 1 self or ally, 2 neutral, 3 war; 0 unknown.
    int Relation(int a, int b) const {
        auto r = relations.find(a);
        return r != relations.end() && b >= 1 && b <= int(r->second.size()) ? r->second[size_t(b - 1)] : 0;
    }
};

Moment Read(const Census& c, int frame) {
    Moment m;
    m.frame = frame;
    static const std::regex gate("gate of (\\d+) at (\\d+),(\\d+) direction (\\d+) city (\\d+) state (\\d+) "
                                 "strength (\\d+) least (-?\\d+) repair (\\d+)/(\\d+)");
    static const std::regex troop(
        "field of \\d+ troop (\\d+) person \\d+ owner (\\d+) .* cell (\\d+),(\\d+) state (\\d+)");
    static const std::regex kingdom("kingdom (\\d+) .* relations ([0-9,]+)");
    static const std::regex city("city (\\d+) owner (\\d+) ");
    std::smatch s;
    for (const std::string& line : c.lines) {
        if (std::regex_search(line, s, gate) && s.position(0) == 0) {
            m.gates.push_back({std::stoi(s[1]), std::stoi(s[2]), std::stoi(s[3]), std::stoi(s[4]),
                               std::stoi(s[5]), std::stoi(s[6]), std::stoi(s[7]), std::stoi(s[8]),
                               std::stoi(s[9]), std::stoi(s[10])});
        } else if (std::regex_search(line, s, troop) && s.position(0) == 0) {
            if (std::stoi(s[5]) != 13)
                m.field.push_back({std::stoi(s[1]), std::stoi(s[2]), std::stoi(s[3]), std::stoi(s[4])});
        } else if (std::regex_search(line, s, kingdom) && s.position(0) == 0) {
            std::vector<int>& r = m.relations[std::stoi(s[1])];
            const std::string list = s[2];
            for (size_t at = 0; at < list.size();) {
                const size_t comma = list.find(',', at);
                r.push_back(std::stoi(list.substr(at, comma - at)));
                at = comma == std::string::npos ? list.size() : comma + 1;
            }
        } else if (std::regex_search(line, s, city) && s.position(0) == 0) {
            m.cityOwner[std::stoi(s[1])] = std::stoi(s[2]);
        }
    }
    return m;
}

// Where a troop stands against a gate of direction 0: on one of its eight gate cells, or on one of
// the sixteen cells before and behind it from which a friend opens it.
enum class Place { Away, GateCell, Approach };

Place PlaceOf(const Gate& g, const Unit& u) {
    static constexpr int kGate[8][2] = {{3, 3}, {3, 4}, {2, 4}, {2, 5}, {1, 5}, {1, 6}, {0, 6}, {0, 7}};
    static constexpr int kApproach[16][2] = {{2, 2}, {2, 3}, {1, 3}, {1, 4}, {0, 4}, {0, 5}, {-1, 5}, {-1, 6},
                                             {4, 4}, {4, 5}, {3, 5}, {3, 6}, {2, 6}, {2, 7}, {1, 7},  {1, 8}};
    const int sign = g.direction == 1 ? -1 : 1;
    for (const auto& d : kGate)
        if (u.x == g.x + sign * d[0] && u.y == g.y + d[1]) return Place::GateCell;
    for (const auto& d : kApproach)
        if (u.x == g.x + sign * d[0] && u.y == g.y + d[1]) return Place::Approach;
    return Place::Away;
}

// Friends (its own side and allies) and enemies of the gate's side near it.
struct Near {
    int friends = 0, enemies = 0;
};

Near NearGate(const Moment& m, const Gate& g) {
    Near n;
    for (const Unit& u : m.field) {
        if (PlaceOf(g, u) == Place::Away) continue;
        if (u.owner == g.kingdom || m.Relation(g.kingdom, u.owner) == 1)
            ++n.friends;
        else if (m.Relation(g.kingdom, u.owner) == 3)
            ++n.enemies;
    }
    return n;
}

// The market road's stage at its usual level: the bands picked, the view at the River Fort and the
// right click on its gate's lower piece; a census every 20 frames from then on.
std::string Opening(int censusUntil, const std::string& out) {
    std::string s =
        "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 308,348;"
        "50:click 100,560;await mode=1;30:click 400,60;60:click 400,60;90:click 400,60;"
        "120:click 400,60;150:click 400,60;180:click 400,60;"
        "205:press 440,330;207:move 500,400;209:release 620,470;220:click 745,535;230:rclick 500,510";
    for (int f = 240; f <= censusUntil; f += 20)
        s += ";" + std::to_string(f) + ":census " + out + "/g" + std::to_string(f) + ".bmp";
    return s;
}

std::vector<Moment> Moments(const player::Run& run, int until) {
    std::vector<Moment> out;
    for (int f = 240; f <= until; f += 20)
        out.push_back(Read(Census(run.folder / ("g" + std::to_string(f) + ".bmp.txt")), f));
    return out;
}

// Every castle of the stage has its gate, bound to it by the castle's cell: closed unless its own
// side stands at it, its eight pieces at the full strength of the castle's size and serving the
// castle.
void ExpectEveryCastleGated(const Moment& m) {
    ASSERT_EQ(m.gates.size(), m.cityOwner.size()) << "one gate a castle";
    std::map<int, int> gated;
    for (const Gate& g : m.gates) {
        SCOPED_TRACE(g.city);
        ASSERT_TRUE(m.cityOwner.count(g.city)) << "the gate serves no city";
        EXPECT_EQ(m.cityOwner.at(g.city), g.kingdom);
        // Shut, unless a troop of its side stands at it (a band may start the stage there).
        const Near near = NearGate(m, g);
        if (g.state != 0) EXPECT_TRUE(g.state == 1 && near.friends > 0) << "state " << g.state;
        EXPECT_TRUE(g.least == 150 || g.least == 200) << g.least;
        EXPECT_EQ(g.strength, 8 * g.least);
        ++gated[g.city];
    }
    for (const auto& [city, owner] : m.cityOwner)
        EXPECT_EQ(gated[city], 1) << "city " << city;
}

// Censuses of the loaded game, by its frames since it was resumed; then the close.
constexpr int kLater[] = {300, 600, 900, 1200, 1500};

std::string Later(const std::string& out) {
    std::string s = ";await paused=0";
    for (int f : kLater)
        s += ";" + std::to_string(f) + ":census " + out + "/later" + std::to_string(f) + ".bmp";
    return s + ";" + std::to_string(std::end(kLater)[-1] + 10) + ":close";
}

TEST(PlayerCastleGate, TheFortsGateHoldsAgainstTheBandsIsBrokenAndMendedThroughASave) {
    constexpr int kUntil = 2200, kCallOff = 980;
    const player::Run run = PlaySteps(
        "castle-gate-battered",
        [](const std::filesystem::path& out) {
            const std::string o = out.string();
            // As the gate gives (its last blows land by frame 1000), the bands are called off by a
            // right click on open ground up the map and to the left of the fort, so that none is left in
            // the breach. They meet red's troops there; about frame 1970 one band walks back in through
            // the broken gate and takes the fort, and the gate passes to blue with its repair order, so
            // blue's fort goes on mending it. Then MENU, SAVE, the third slot, OK; MENU, LEAVE GAME, YES;
            // LOAD GAME, the third slot, OK; the loaded game resumed by P.
            std::string opening = Opening(kUntil, o);
            const std::string callOff = ";" + std::to_string(kCallOff);
            opening.insert(opening.find(callOff + ":census"), callOff + ":rclick 60,60");
            // The save's clicks, by their frames after the last census.
            const auto at = [](int after) { return ";" + std::to_string(kUntil + after) + ":"; };
            return opening + at(10) + "click 30,570" + at(30) + "census " + o + "/saving.bmp" + at(40) +
                   "click 400,221" + at(70) + "click 400,165" + at(100) + "click 490,568" + at(130) +
                   "click 30,570" + at(160) + "click 400,341" + at(190) +
                   "click 325,346;await mode=0;await scene=0;20:click 400,460;"
                   "60:click 400,165;90:click 490,568;await mode=1;3000ms:census " +
                   o + "/loaded.bmp;3100ms:text p" + Later(o);
        },
        60000, 600, "KARDOL_SEED=7", {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Moment> moments = Moments(run, kUntil);
    ExpectEveryCastleGated(moments.front());
    if (HasFatalFailure()) return;
    const Gate start = *moments.front().GateAt(kFortGateX, kFortGateY);
    ASSERT_EQ(start.kingdom, kRed);
    ASSERT_EQ(start.city, kRiverFort);

    // Blue's own gates open for blue's troops and close behind them.
    int openedForFriend = 0, closedAgain = 0;
    for (size_t i = 0; i + 1 < moments.size(); ++i)
        for (const Gate& g : moments[i].gates) {
            if (g.kingdom != kBlue || g.state != 1 || NearGate(moments[i], g).friends == 0) continue;
            ++openedForFriend;
            for (size_t j = i + 1; j < moments.size(); ++j)
                if (const Gate* later = moments[j].GateAt(g.x, g.y); later && later->state == 0) {
                    ++closedAgain;
                    break;
                }
        }
    EXPECT_GT(openedForFriend, 0) << "no gate of blue opened for a blue troop";
    EXPECT_EQ(closedAgain, openedForFriend) << "a gate stayed open behind its troop";

    // The fort's gate holds closed while the blue bands stand at it with no red troop near, and
    // their blows fall on all eight pieces alike; then a piece falls and the gate lies broken.
    int heldShut = 0, blows = 0, brokenAt = -1;
    for (size_t i = 1; i < moments.size(); ++i) {
        const Gate* g = moments[i].GateAt(kFortGateX, kFortGateY);
        const Gate* before = moments[i - 1].GateAt(kFortGateX, kFortGateY);
        ASSERT_TRUE(g && before);
        if (g->state == 2) {
            brokenAt = int(i);
            break;
        }
        const Near near = NearGate(moments[i], *g);
        if (near.enemies > 0 && near.friends == 0) {
            EXPECT_EQ(g->state, 0) << "frame " << moments[i].frame << ": the gate opened to its enemies";
            ++heldShut;
        }
        EXPECT_EQ(g->strength, 8 * g->least) << "frame " << moments[i].frame;
        if (g->strength < before->strength) ++blows;
    }
    EXPECT_GE(heldShut, 10) << "the bands did not stand at the closed gate";
    EXPECT_GE(blows, 10) << "the gate was not battered";
    ASSERT_GE(brokenAt, 0) << "the gate was not broken";

    // Broken, its castle mends it step by step: the strength climbs census after census.
    const Gate broken = *moments[size_t(brokenAt)].GateAt(kFortGateX, kFortGateY);
    const Gate mended = *moments.back().GateAt(kFortGateX, kFortGateY);
    EXPECT_EQ(mended.state, 2) << "a gate is broken until it is whole again";
    EXPECT_GT(mended.strength, broken.strength + 64) << "the fort did not mend its gate";

    // Saved broken and loaded again, every gate comes back as it was, and the mending goes on.
    const Moment saving = Read(run.State("saving"), kUntil);
    const Moment loaded = Read(run.State("loaded"), kUntil);
    ASSERT_EQ(saving.gates.size(), moments.front().gates.size());
    ASSERT_EQ(loaded.gates.size(), saving.gates.size());
    for (size_t i = 0; i < saving.gates.size(); ++i) {
        const Gate &a = saving.gates[i], &b = loaded.gates[i];
        SCOPED_TRACE(a.city);
        EXPECT_EQ(std::tie(a.kingdom, a.x, a.y, a.direction, a.city, a.state, a.strength, a.least, a.repair,
                           a.days),
                  std::tie(b.kingdom, b.x, b.y, b.direction, b.city, b.state, b.strength, b.least, b.repair,
                           b.days));
    }
    const Gate* savedFort = saving.GateAt(kFortGateX, kFortGateY);
    ASSERT_NE(savedFort, nullptr);
    EXPECT_EQ(savedFort->state, 2);
    // Saved under repair: the loaded fort keeps the order and goes on mending.
    EXPECT_GT(savedFort->repair, 0) << "the fort's gate was not under repair at the save";
    int mendedAfterLoad = 0;
    for (int f : kLater) {
        const Moment m = Read(run.State(("later" + std::to_string(f)).c_str()), f);
        if (const Gate* g = m.GateAt(kFortGateX, kFortGateY))
            mendedAfterLoad = std::max(mendedAfterLoad, g->strength);
    }
    EXPECT_GT(mendedAfterLoad, savedFort->strength) << "the loaded fort does not mend its gate";
}

// Withdrawn before the gate breaks, the bands leave a battered gate that its castle mends whole: by
// frame 2100, while they stand off north of the fort and Lu Min's goes home to Blue Keep.
TEST(PlayerCastleGate, ABatteredGateLeftStandingIsMendedWhole) {
    constexpr int kUntil = 2600;
    const player::Run run = PlaySteps(
        "castle-gate-mended",
        [](const std::filesystem::path& out) {
            // The bands are sent at the gate at frame 360, not 230: sent at once, Zhao Feng reaches
            // it as a red troop goes home through it, slips into the forecourt behind that troop and,
            // shut in when called off, batters the gate from inside. A right click on open ground
            // north of the fort calls the bands off, beside the way red's bands take home from
            // the keep rather than on it: called off onto that way, they fight the bands passing,
            // chase them back to the gate and break it.
            std::string s = Opening(kUntil, out.string());
            const std::string order = ";230:rclick 500,510";
            s.erase(s.find(order), order.size());
            s.insert(s.find(";360:census"), ";360:rclick 500,510");
            s.insert(s.find(";700:census"), ";700:rclick 400,20");
            return s + ";" + std::to_string(kUntil + 10) + ":close";
        },
        6000, 300, "KARDOL_SEED=7", {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Moment> moments = Moments(run, kUntil);
    ExpectEveryCastleGated(moments.front());
    int least = 1 << 30;
    for (const Moment& m : moments) {
        const Gate* g = m.GateAt(kFortGateX, kFortGateY);
        ASSERT_NE(g, nullptr);
        least = std::min(least, g->strength);
        EXPECT_NE(g->state, 2) << "frame " << m.frame;
    }
    EXPECT_LT(least, 1500) << "the bands did not batter the gate";
    const Gate whole = *moments.back().GateAt(kFortGateX, kFortGateY);
    EXPECT_EQ(whole.strength, 1600) << "the fort did not mend its gate whole";
    EXPECT_EQ(whole.least, 200);
    EXPECT_EQ(whole.state, 0) << "the mended gate stands closed";
    EXPECT_EQ(whole.kingdom, kRed);
}

// The view's origin (column, row) as the census's first line gives it.
bool ViewOrigin(const std::filesystem::path& census, int& left, int& top) {
    std::ifstream in(census);
    std::string first;
    std::getline(in, first);
    static const std::regex view(" view (-?\\d+) (-?\\d+) ");
    std::smatch s;
    if (!std::regex_search(first, s, view)) return false;
    left = std::stoi(s[1]);
    top = std::stoi(s[2]);
    return true;
}

// Every gate in sight stands drawn in its forecourt's gateway as its state is: Blue Keep's open while
// the band that starts the stage at it stands there, before the bands leave; the fort's shut, then,
// battered down by the bands, broken.
TEST(PlayerCastleGate, GatesAreDrawnShutOpenAndBrokenInTheirGateways) {
    constexpr int kUntil = 2200, kEvery = 10;
    // Frames dumped: at the keep before the bands are picked, then at the fort.
    std::vector<int> frames = {185, 190, 195, 200};
    for (int f = 240; f <= kUntil; f += kEvery)
        frames.push_back(f);
    const player::Run run = PlaySteps(
        "castle-gate-picture",
        [&frames](const std::filesystem::path& out) {
            std::string s = Opening(0, out.string());
            std::string early, late;
            for (int f : frames)
                (f < 205 ? early : late) +=
                    ";" + std::to_string(f) + ":dump " + out.string() + "/p" + std::to_string(f) + ".bmp";
            s.insert(s.find(";205:press"), early);
            return s + late + ";" + std::to_string(kUntil + 10) + ":close";
        },
        6000, 600, "KARDOL_SEED=7", {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // A gate in the dark shows nothing: a state is seen where most of its picture shows. A shut gate
    // never shows the broken leaves, nor an open or broken one the shut ones.
    int shutSeen = 0, openSeen = 0, brokenSeen = 0;
    for (int f : frames) {
        SCOPED_TRACE(f);
        const std::filesystem::path dump = run.folder / ("p" + std::to_string(f) + ".bmp");
        const Moment m = Read(Census(dump.string() + ".txt"), f);
        ASSERT_NE(m.GateAt(kFortGateX, kFortGateY), nullptr);
        int viewLeft = 0, viewTop = 0;
        ASSERT_TRUE(ViewOrigin(dump.string() + ".txt", viewLeft, viewTop));
        const Frame frame(dump);
        ASSERT_TRUE(frame.Valid());
        for (const Gate& g : m.gates) {
            SCOPED_TRACE(g.city);
            ASSERT_EQ(g.direction, 0);
            // The centre cell's centre in the view (its grid row is twice its unit row, an even one).
            const int cx = (g.x - viewLeft) * 40, cy = (2 * g.y - viewTop) * 10;
            const DoorMatch shut = MatchGateway(frame, cx, cy, 0, 2),
                            open = MatchGateway(frame, cx, cy, 1, 0),
                            broken = MatchGateway(frame, cx, cy, 2, 0);
            if (shut.pixels < 500) continue; // out of view
            // Much of a gateway lies behind its pieces, the troops at it and the view's panels.
            if (g.state == 0) {
                EXPECT_LT(broken.matched, broken.pixels / 5) << "a shut gate is drawn broken";
                if (shut.matched > shut.pixels / 4) ++shutSeen;
            } else if (g.state == 1) {
                EXPECT_LT(shut.matched, shut.pixels / 10) << "an open gate is drawn shut";
                if (open.matched > open.pixels / 3 && NearGate(m, g).friends > 0) ++openSeen;
            } else if (g.state == 2) {
                EXPECT_LT(shut.matched, shut.pixels / 10) << "the broken gate's leaves still stand";
                if (broken.matched > broken.pixels / 3) ++brokenSeen;
            }
        }
    }
    EXPECT_GT(shutSeen, 0) << "no shut gate was drawn at its place";
    EXPECT_GT(openSeen, 0) << "no gate was drawn open for a troop of its side";
    EXPECT_GT(brokenSeen, 0) << "no broken gate was drawn broken at its place";
}

} // namespace
