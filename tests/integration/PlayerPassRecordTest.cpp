// The generals a campaign carries from stage to stage: each won stage writes its own pass file, the
// act's next stage starts them as the last one left them, and an act's first stage starts them afresh,
// whatever an earlier act or campaign in the same folder left behind.
#include "PlayerRun.h"

#include "records/OfficerRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace player;
namespace fs = std::filesystem;

constexpr int kZhaoFeng = 100; // the general the act's stages bring, by his troop

// The player's generals, by person: level, experience, the digest of the officer's block and the items
// he carries.
struct General {
    std::string level, exp, officer, items;
    bool operator==(const General&) const = default;
};

void PrintTo(const General& g, std::ostream* os) {
    *os << "level " << g.level << " exp " << g.exp << " officer " << g.officer << " items " << g.items;
}

std::map<int, General> Generals(const Census& c) {
    std::map<int, General> out;
    for (const std::string& l : c.lines) {
        if (l.rfind("field of 1 ", 0) != 0) continue;
        std::map<std::string, std::string> w;
        std::istringstream words(l.substr(std::string("field of 1 ").size()));
        for (std::string key, value; words >> key >> value;)
            w[key] = value;
        if (w["led"] != "1") continue;
        out[std::stoi(w["person"])] = {w["level"], w["exp"], w["officer"], w["items"]};
    }
    return out;
}

// A pass file's officers by person: level and experience as written.
std::map<int, std::pair<int32_t, int32_t>> PassRecords(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> b{std::istreambuf_iterator<char>(in), {}};
    const auto word = [&](size_t at) {
        int32_t v = 0;
        if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    std::map<int, std::pair<int32_t, int32_t>> out;
    const int32_t count = word(0), size = word(4);
    if (size <= 0) return out;
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = 8 + size_t(i) * size_t(size);
        out[word(at + OfficerLayout::kPersonNumber)] = {word(at + OfficerLayout::kLevel),
                                                        word(at + OfficerLayout::kExperience)};
    }
    return out;
}

std::set<std::string> PassFiles(const fs::path& game) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(game / "Save", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("Pass", 0) == 0) out.insert(name);
    }
    return out;
}

TEST(PlayerPassRecord, AnActsFirstStageStartsItsGeneralsAfreshAfterAnotherActWasWon) {
    std::future<player::Run> freshRun =
        std::async(std::launch::async, [] { return Play("act_one_fresh", 1500, 300); });
    const player::Run run = Play("pass_by_map", 7000, 500);
    const player::Run fresh = freshRun.get();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
    const fs::path save = run.folder.parent_path() / "game" / "Save";

    // Zhao Feng, as the second act's first stage (map 23) was won, and as a fresh folder's first act
    // starts him.
    ASSERT_EQ(run.State("won").result, 1);
    const auto zhao = run.State("won").Troop(kZhaoFeng);
    ASSERT_FALSE(zhao.empty());
    const int person = std::stoi(zhao.at("person"));
    const std::map<int, General> afresh = Generals(fresh.State("act_one_battle"));
    ASSERT_TRUE(afresh.count(person));

    // A new campaign's first act in the same folder: its generals as a fresh folder has them, not as
    // the other act left them.
    const Census again = run.State("act_one_battle");
    ASSERT_EQ(again.mode, 1);
    const std::map<int, General> met = Generals(again);
    EXPECT_EQ(met.size(), afresh.size());
    for (const auto& [p, g] : afresh) {
        SCOPED_TRACE("person " + std::to_string(p));
        ASSERT_TRUE(met.count(p));
        EXPECT_EQ(met.at(p), g);
    }
    // Only the won stage wrote a pass file, named by its map; the first act's stage read none.
    EXPECT_EQ(PassFiles(save.parent_path()), std::set<std::string>{"Pass23.gen"});

    // The won stage's file holds him as the battle left him, further on than a fresh start has him,
    // and the act's next stage starts him from it.
    const auto passed = PassRecords(save / "Pass23.gen");
    ASSERT_TRUE(passed.count(person)) << "Pass23.gen holds him";
    EXPECT_GT(passed.at(person).second, std::stoi(afresh.at(person).exp)) << "the won stage moved him on";
    const Census next = run.State("next_battle");
    ASSERT_EQ(next.mode, 1);
    const std::map<int, General> carried = Generals(next);
    ASSERT_TRUE(carried.count(person)) << "he is in the next stage";
    EXPECT_EQ(carried.at(person).level, std::to_string(passed.at(person).first));
    EXPECT_EQ(carried.at(person).exp, std::to_string(passed.at(person).second));
}

} // namespace
