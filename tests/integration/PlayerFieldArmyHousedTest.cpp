// A general inside a market or a post stands in no field army: the market road's first stage, whose
// briefing says it is lost once no general of the army is in the field or a castle, is lost the day
// its last field general goes into such a place, though he and every other general lives and the
// season is young. One field general left outside keeps the battle going.
#include "DumpReads.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace player;

constexpr int kZhaoFeng = 100, kLuMin = 101;
constexpr int kKeep = 1, kMill = 2;

// Where the census lists the troop: "field of 1", "keeper of 2", ...; empty when nowhere.
std::string Place(const Census& c, int troop) {
    const std::string id = " troop " + std::to_string(troop) + " ";
    for (const std::string& line : c.lines) {
        const size_t at = line.find(id);
        if (at != std::string::npos && (line.rfind("field of", 0) == 0 || line.rfind("keeper of", 0) == 0))
            return line.substr(0, at);
    }
    return {};
}

// The record row of a side: its seven columns and its score.
std::vector<int> RecordRow(const Census& c, int side) {
    const std::string head = std::to_string(side) + ":";
    for (const std::string& line : c.lines) {
        if (line.rfind("record ", 0) != 0) continue;
        std::istringstream in(line.substr(7));
        for (std::string row; in >> row;) {
            if (row.rfind(head, 0) != 0) continue;
            std::vector<int> values;
            std::istringstream cells(row.substr(head.size()));
            for (std::string v; std::getline(cells, v, ',');)
                values.push_back(std::stoi(v));
            return values;
        }
    }
    return {};
}

constexpr int kOfficersLost = 3;

TEST(PlayerFieldArmyHoused, TheBattleIsLostWhenTheLastFieldGeneralGoesIntoAPost) {
    const player::Run run = Play("field_army_housed", 6000, 600);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Zhao Feng keeps the market; Lu Min, still in the field, keeps the battle going.
    const Census oneOut = run.State("one_out");
    EXPECT_EQ(Place(oneOut, kZhaoFeng), "keeper of " + std::to_string(kKeep));
    EXPECT_EQ(Place(oneOut, kLuMin), "field of 1");
    EXPECT_EQ(oneOut.mode, 1) << "the battle ended with a field general out";
    EXPECT_EQ(oneOut.result, -1);
    EXPECT_EQ(run.State("sent").mode, 1);

    // Lu Min in the post: the battle is lost at once, by no other rule. Blue holds both its cities
    // (the kingdom has not fallen), it is the first month of three (no time limit), and the end
    // movie plays over the battle with no speech telling of the season's end.
    const Census movie = run.State("movie");
    EXPECT_EQ(movie.mode, 2) << "the dump is not the end movie's";
    EXPECT_EQ(movie.result, 2);
    EXPECT_EQ(Place(movie, kZhaoFeng), "keeper of " + std::to_string(kKeep));
    EXPECT_EQ(Place(movie, kLuMin), "keeper of " + std::to_string(kMill));
    for (int city : {kKeep, kMill}) {
        const auto line = movie.City(city);
        ASSERT_FALSE(line.empty()) << "city " << city;
        EXPECT_EQ(line.at("owner"), "1") << "city " << city;
    }
    EXPECT_EQ(Month(movie), 1) << movie.date;
    EXPECT_EQ(std::count(movie.windows.begin(), movie.windows.end(), "SpeechBox"), 0);

    // The record: lost, and no officer of the player's lost.
    const Census record = run.State("record");
    EXPECT_EQ(record.result, 2);
    const std::vector<int> blue = RecordRow(record, 1);
    ASSERT_GT(blue.size(), size_t(kOfficersLost)) << "no record row for blue";
    EXPECT_EQ(blue[kOfficersLost], 0);
}

} // namespace
