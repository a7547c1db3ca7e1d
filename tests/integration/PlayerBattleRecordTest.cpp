// The battle record a person reads counts the world, not what a window lists: the market road's
// first stage won by the code line with Blue Keep's panel open (its generals stand round the keep,
// in the field list as well as in the keep) and with the panel put away first.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace player;

// The record's rows from the census: each side's seven columns and its score.
std::map<int, std::vector<int>> RecordRows(const Census& c) {
    std::map<int, std::vector<int>> rows;
    for (const std::string& line : c.lines) {
        if (line.rfind("record ", 0) != 0) continue;
        std::istringstream in(line.substr(7));
        for (std::string row; in >> row;) {
            const size_t colon = row.find(':');
            std::vector<int> values;
            std::istringstream cells(row.substr(colon + 1));
            for (std::string v; std::getline(cells, v, ',');)
                values.push_back(std::stoi(v));
            rows[std::stoi(row.substr(0, colon))] = values;
        }
    }
    return rows;
}

// The troop ids of the player's side that a list holds, by the census's "field of 1" or
// "inside CITY" lines.
std::vector<std::string> Listed(const Census& c, const std::string& where) {
    std::vector<std::string> ids;
    const std::string head = where + " troop ";
    for (const std::string& line : c.lines)
        if (line.rfind(head, 0) == 0 && line.find(" owner 1 ") != std::string::npos)
            ids.push_back(line.substr(head.size(), line.find(' ', head.size()) - head.size()));
    return ids;
}

constexpr int kHeld = 5; // the officers-held column

TEST(PlayerBattleRecord, AnOpenKeepPanelsGeneralsAreCountedOnce) {
    struct Case {
        const char* name;
        const char* closing; // a step between the keep's click and the code line
    };
    const Case cases[] = {{"record-keep-open", ""}, {"record-keep-closed", "215:click 150,100;"}};
    std::vector<std::future<player::Run>> runs;
    for (const Case& c : cases)
        runs.push_back(std::async(std::launch::async, [c] {
            return PlaySteps(
                c.name,
                [&c](const std::filesystem::path& out) {
                    std::string steps = ReadScript("record_keep_open", out);
                    const size_t at = steps.find("230:dump");
                    return steps.substr(0, at) + c.closing + steps.substr(at);
                },
                3000, 500);
        }));
    std::vector<player::Run> done;
    for (auto& r : runs)
        done.push_back(r.get());
    for (size_t i = 0; i < done.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(done[i].exitCode, 0) << done[i].output;
    }
    // With the panel open the keep's generals stand in both lists, and in the keep alone without it.
    const Census open = done[0].State("open"), closed = done[1].State("open");
    const std::vector<std::string> shownAround = Listed(open, "inside 1"),
                                   inField = Listed(open, "field of 1");
    ASSERT_FALSE(shownAround.empty()) << "no general waits in Blue Keep";
    for (const std::string& id : shownAround)
        EXPECT_NE(std::find(inField.begin(), inField.end(), id), inField.end())
            << "troop " << id << " is not shown round the open keep";
    for (const std::string& id : Listed(closed, "inside 1")) {
        const std::vector<std::string> field = Listed(closed, "field of 1");
        EXPECT_EQ(std::find(field.begin(), field.end(), id), field.end())
            << "troop " << id << " with the panel closed";
    }

    const auto withPanel = RecordRows(done[0].State("record")), without = RecordRows(done[1].State("record"));
    ASSERT_EQ(withPanel.size(), 3u) << "no record of the stage's three kingdoms";
    ASSERT_EQ(without.size(), 3u);
    for (const auto& [side, columns] : without) {
        SCOPED_TRACE(side);
        ASSERT_EQ(withPanel.count(side), 1u);
        EXPECT_EQ(withPanel.at(side), columns) << "the record differs with the keep's panel open";
        EXPECT_GT(columns[kHeld], 0);
    }
}

} // namespace
