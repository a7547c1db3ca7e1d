// A castle whose gate is shut is not taken from outside it: from the main menu into the stage
// list's third battle, where blue's ferry across the river stands with no one inside, red's company
// is picked and sent at the ferry's keep by a right click, as a person does. A census every few
// frames follows the company, the ferry and its gate: while the gate stands shut the company never
// stands on a cell a troop goes into the ferry from, and the ferry stays blue's. Two of those cells
// used to lie outside the forecourt, and the company took the ferry from one past the shut gate.
#include "PlayerRun.h"

#include <gtest/gtest.h>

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

} // namespace
