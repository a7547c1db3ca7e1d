// A castle whose gate is shut is not taken from outside it: from the main menu into the stage
// list's third battle, where blue's ferry across the river stands with no one inside, red's company
// is picked and sent at the ferry's keep by a right click, as a person does. A census every few
// frames follows the company, the ferry and its gate: while the gate stands shut the company never
// stands on a cell a troop goes into the ferry from, and the ferry stays blue's. Two of those cells
// used to lie outside the forecourt, and the company took the ferry from one past the shut gate.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

using namespace player;

constexpr int kFerry = 4, kBlue = 2;
// The ferry's way in, and the cells around it a troop goes in from as well.
constexpr int kWayInX = 37, kWayInY = 59;
constexpr int kAround[7][2] = {{0, 0}, {1, 0}, {0, 1}, {1, -1}, {-1, 1}, {2, -1}, {-1, 2}};
constexpr int kFirst = 240, kLast = 2000, kEvery = 40;

bool AtTheWayIn(const std::string& cell) {
    for (const auto& d : kAround)
        if (cell == std::to_string(kWayInX + d[0]) + "," + std::to_string(kWayInY + d[1])) return true;
    return false;
}

TEST(PlayerShutGateCapture, ACompanySentAtACastleWithItsGateShutDoesNotTakeIt) {
    const player::Run run = PlaySteps(
        "shut_gate_capture",
        [](const std::filesystem::path& out) {
            std::string s = ReadScript("shut_gate_capture", out);
            for (int f = kFirst; f <= kLast; f += kEvery)
                s += ";" + std::to_string(f) + ":census " +
                     (out / ("c" + std::to_string(f) + ".bmp")).string();
            return s + ";" + std::to_string(kLast + 10) + ":close";
        },
        kLast + 400, 400, "", {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Census picked = run.State("picked");
    ASSERT_EQ(picked.selected.size(), 1u);
    const int company = picked.selected[0];
    int shut = 0;
    for (int f = kFirst; f <= kLast; f += kEvery) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Census c(run.folder / ("c" + std::to_string(f) + ".bmp.txt"));
        if (f == kFirst)
            EXPECT_EQ(c.Troop(company).at("target"), std::to_string(kFerry)) << "sent at the ferry";
        bool gateShut = false;
        for (const std::string& line : c.lines)
            if (line.rfind("gate of ", 0) == 0 && line.find(" city 4 state 0 ") != std::string::npos)
                gateShut = true;
        if (!gateShut) continue;
        ++shut;
        EXPECT_EQ(c.City(kFerry).at("owner"), std::to_string(kBlue));
        const auto troop = c.Troop(company);
        if (!troop.empty()) EXPECT_FALSE(AtTheWayIn(troop.at("cell"))) << troop.at("cell");
    }
    EXPECT_GT(shut, 0) << "the ferry's gate never stood shut";
}

// Where blue's bands storm red's ferry in the stage list's second battle, left to itself, its gate
// stands shut while they press against it from every side. A detour's step from the edge of a cell
// once clipped a piece's cell, and from there a band walked on to the way in past the shut gate.
// In every census, no troop but the gate's own pieces stands on a cell of a shut gate.
TEST(PlayerShutGateCapture, NoBandStandsOnACellOfAShutGate) {
    // The gate's cells from its centre, by direction.
    constexpr int kGateCells[2][8][2] = {
        {{3, 3}, {3, 4}, {2, 4}, {2, 5}, {1, 5}, {1, 6}, {0, 6}, {0, 7}},
        {{-3, 3}, {-3, 4}, {-2, 4}, {-2, 5}, {-1, 5}, {-1, 6}, {0, 6}, {0, 7}}};
    constexpr int kFrom = 600, kTo = 1000, kStep = 10;
    const player::Run run = PlaySteps(
        "shut_gate_storm",
        [&](const std::filesystem::path& out) {
            std::string s = ReadScript("shut_gate_storm", out);
            for (int f = kFrom; f <= kTo; f += kStep)
                s += ";" + std::to_string(f) + ":census " +
                     (out / ("s" + std::to_string(f) + ".bmp")).string();
            return s + ";" + std::to_string(kTo + 10) + ":close";
        },
        kTo + 400, 400, "", {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int shutGates = 0, troops = 0;
    for (int f = kFrom; f <= kTo; f += kStep) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Census c(run.folder / ("s" + std::to_string(f) + ".bmp.txt"));
        std::set<std::string> shutCells;
        for (const std::string& line : c.lines) {
            int kingdom = 0, x = 0, y = 0, direction = 0, city = 0, state = -1;
            if (std::sscanf(line.c_str(), "gate of %d at %d,%d direction %d city %d state %d", &kingdom, &x,
                            &y, &direction, &city, &state) != 6 ||
                state != 0 || direction < 0 || direction > 1)
                continue;
            ++shutGates;
            for (const auto& d : kGateCells[direction])
                shutCells.insert(std::to_string(x + d[0]) + "," + std::to_string(y + d[1]));
        }
        for (const std::string& line : c.lines) {
            if (line.rfind("field of ", 0) != 0) continue;
            const size_t at = line.find(" cell ");
            ASSERT_NE(at, std::string::npos) << line;
            const std::string cell = line.substr(at + 6, line.find(' ', at + 6) - at - 6);
            ++troops;
            EXPECT_FALSE(shutCells.count(cell)) << line;
        }
    }
    EXPECT_GT(shutGates, 0) << "no gate stood shut";
    EXPECT_GT(troops, 0) << "no troop in the field";
}

} // namespace
