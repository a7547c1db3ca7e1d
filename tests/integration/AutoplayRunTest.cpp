// The game itself, headless, playing the demo folder's stage by itself through the autoplay seam.
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::string Game = std::string(KARDOL_BINARY_DIR) + "/Kardol";

std::string ReadAll(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

struct GameRun {
    int exitCode = -1;
    std::string out, err;
};

// One run of the game in its own copy of the demo folder, with its own runtime folder (the
// single-instance lock) and registry; a file of the copy may be removed or emptied first.
GameRun Play(const std::string& name, const std::string& env, const char* removed = nullptr,
             const char* emptied = nullptr) {
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path folder = here / name;
    std::filesystem::create_directories(folder / "run");
    std::filesystem::copy(here / "demo", folder / "game", std::filesystem::copy_options::recursive);
    if (removed) std::filesystem::remove(folder / "game" / removed);
    if (emptied) std::filesystem::resize_file(folder / "game" / emptied, 0);
    const std::string command = "cd " + (folder / "game").string() +
                                " && XDG_RUNTIME_DIR=" + (folder / "run").string() +
                                " KARDOL_REGISTRY=" + (folder / "registry.ini").string() +
                                " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env +
                                " timeout 600 " + Game + " > ../out.txt 2> ../err.txt";
    const int status = std::system(command.c_str());
    GameRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(folder / "out.txt");
    run.err = ReadAll(folder / "err.txt");
    return run;
}

class AutoplayRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::CopyDemoFolder("demo")); }
    testsupport::TempFolder folder;
};

// Two runs from one seed start the demo stage, play it with the computer on every side to its end
// within the frame budget and report the same result and world digest as their last lines. The seed
// reaches the battle: the demo's scouts roam by the host's draws, so a run of another seed ends in
// another world.
TEST_F(AutoplayRunTest, TheSameSeedPlaysTheDemoStageToTheSameEnd) {
    const std::string env = "KARDOL_AUTOPLAY=stage01.stg KARDOL_FRAMES=20000 KARDOL_SEED=";
    auto second = std::async(std::launch::async, [&] { return Play("second", env + "11"); });
    auto seeded = std::async(std::launch::async, [&] { return Play("seeded", env + "999"); });
    const GameRun first = Play("first", env + "11");
    const GameRun other = second.get();
    const GameRun third = seeded.get();
    for (const GameRun* run : {&first, &other, &third}) {
        ASSERT_EQ(run->exitCode, 0) << run->err;
        const std::vector<std::string> lines = Lines(run->out);
        ASSERT_GE(lines.size(), 2u) << run->out << run->err;
        const std::string& result = lines[lines.size() - 2];
        const std::string& digest = lines.back();
        EXPECT_TRUE(result == "stage result: victory" || result == "stage result: defeat") << result;
        ASSERT_EQ(digest.rfind("world digest: ", 0), 0u) << digest;
        EXPECT_EQ(digest.size(), std::string("world digest: ").size() + 16) << digest;
        EXPECT_EQ(run->err.find("could not be loaded"), std::string::npos) << run->err;
    }
    const auto a = Lines(first.out), b = Lines(other.out);
    EXPECT_EQ(a[a.size() - 2], b[b.size() - 2]);
    EXPECT_EQ(a.back(), b.back());
    // The stage ran: a digest of no stage is the digest's starting value.
    EXPECT_NE(a.back(), "world digest: cbf29ce484222325");
    EXPECT_NE(Lines(third.out).back(), a.back());
}

// The list's first battle is won only by its briefing's aim, the two red cities: red's two outpost
// captains (troops 104 and 105), who fall to blue's bands early on, are not its army's rout. In the
// battles of seeds 1, 4 and 7 both are down by frame 3000; blue takes Red Fort but never Red Ferry,
// and each runs to its season's end and is lost.
TEST_F(AutoplayRunTest, TheFirstBattleIsNotWonByItsFirstSkirmish) {
    const std::string env = "KARDOL_AUTOPLAY=stage01.stg KARDOL_FRAMES=20000 KARDOL_SEED=";
    const std::filesystem::path here = std::filesystem::current_path();
    // The census of a run stopped at a frame: its lines of the two captains.
    const auto captains = [&](const std::string& name, const std::string& seed, int frame) {
        return std::async(std::launch::async, [=] {
            const std::filesystem::path file = here / (name + ".txt");
            const GameRun run = Play(name, env + seed + " KARDOL_SAVE_AT=" + std::to_string(frame) +
                                               ":2 KARDOL_CENSUS=" + file.string());
            EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
            std::vector<std::string> out;
            const std::string census = ReadAll(file);
            EXPECT_NE(census.find("kingdom 2 "), std::string::npos) << name << ": a census of the battle";
            for (const std::string& line : Lines(census))
                for (const char* captain : {"field of 2 troop 104 ", "field of 2 troop 105 "})
                    if (line.rfind(captain, 0) == 0) out.push_back(line);
            return out;
        });
    };
    auto start = captains("start", "1", 300);
    std::vector<std::future<GameRun>> runs;
    std::vector<std::future<std::vector<std::string>>> early;
    for (const std::string seed : {"1", "4", "7"}) {
        runs.push_back(std::async(std::launch::async, [=] { return Play("seed" + seed, env + seed); }));
        early.push_back(captains("early" + seed, seed, 3000));
    }
    const std::vector<std::string> standing = start.get();
    ASSERT_EQ(standing.size(), 2u) << "both captains stand in the field at the start";
    for (const std::string& line : standing)
        EXPECT_EQ(line.find(" hp 0 "), std::string::npos) << line;
    const char* const seeds[] = {"1", "4", "7"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(std::string("seed ") + seeds[i]);
        // Each captain is off the field or lies fallen on it.
        for (const std::string& line : early[i].get())
            EXPECT_NE(line.find(" hp 0 "), std::string::npos) << line;
        const GameRun run = runs[i].get();
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_GE(lines.size(), 2u) << run.out << run.err;
        EXPECT_EQ(lines[lines.size() - 2], "stage result: defeat");
    }
}

// A picture decides nothing in the battle: with the item icons' layout emptied, the seeded stage
// ends in the same world. The items on the ground went to whoever walked past the icons' boxes as
// last drawn, so an icon's size, or its being drawn at all, chose who took them.
TEST_F(AutoplayRunTest, TheItemIconsDecideNothingInTheBattle) {
    const std::string env = "KARDOL_AUTOPLAY=stage01.stg KARDOL_FRAMES=20000 KARDOL_SEED=1";
    auto drawn = std::async(std::launch::async, [&] { return Play("icons", env); });
    const GameRun without = Play("noicons", env, nullptr, "Win97.gui");
    const GameRun with = drawn.get();
    for (const GameRun* run : {&with, &without}) {
        ASSERT_EQ(run->exitCode, 0) << run->err;
        ASSERT_GE(Lines(run->out).size(), 2u) << run->out << run->err;
    }
    const auto a = Lines(with.out), b = Lines(without.out);
    EXPECT_EQ(a[a.size() - 2], b[b.size() - 2]);
    EXPECT_EQ(a.back(), b.back());
    EXPECT_EQ(a.back().rfind("world digest: ", 0), 0u) << a.back();
}

// A stage file that the folder lacks ends the run with a failure and says so.
TEST_F(AutoplayRunTest, AStageTheFolderLacksEndsWithAFailure) {
    const GameRun run = Play("missing", "KARDOL_AUTOPLAY=stage04.stg KARDOL_FRAMES=600", "stage04.stg");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("KARDOL_AUTOPLAY: the stage \"stage04.stg\" could not be loaded"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("world digest"), std::string::npos);
}

// Values the seam cannot take are refused before the game starts.
TEST_F(AutoplayRunTest, BadAutoplayValuesAreRefusedWithAMessage) {
    const struct {
        const char* env;
        const char* says;
    } cases[] = {
        {"KARDOL_AUTOPLAY=stage99.stg", "KARDOL_AUTOPLAY must name a stage of the stage list"},
        {"KARDOL_AUTOPLAY=../stage01.stg", "KARDOL_AUTOPLAY must name a stage of the stage list"},
        {"KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=abc", "KARDOL_SEED must be a number"},
        {"KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=-3", "KARDOL_SEED must be a number"},
        {"KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=4294967296", "KARDOL_SEED must be a number"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        const GameRun run = Play("bad" + std::to_string(n++), c.env);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("world digest"), std::string::npos);
    }
}

// A battle's generals start at the foot of their level in the experience table the game read from
// the demo's "Cg001.wz", which adds each level's step to the ones below it (0, 50, 60, 72, 86, ...).
TEST_F(AutoplayRunTest, TheStagesGeneralsStartAtTheFootOfTheirLevels) {
    const std::filesystem::path census = std::filesystem::current_path() / "census.txt";
    const GameRun run = Play("experience", "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=3 KARDOL_FRAMES=400 "
                                           "KARDOL_SAVE_AT=5:2 KARDOL_CENSUS=" +
                                               census.string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    constexpr int kFoot[] = {0, 50, 110, 182, 268, 372, 496, 645, 824, 1039, 1297};
    std::map<int, int> generals; // level -> how many
    for (const std::string& line : Lines(ReadAll(census))) {
        int followers = 0, level = 0, exp = -1;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            if (word == "followers") words >> followers;
            if (word == "level") words >> level;
            if (word == "exp") words >> exp;
        }
        if (followers == 0) continue;
        ASSERT_GE(level, 1) << line;
        ASSERT_LE(level, 11) << line;
        EXPECT_EQ(exp, kFoot[level - 1]) << line;
        ++generals[level];
    }
    EXPECT_GE(generals[5], 1) << "a level-5 general: 268 = 0 + 50 + 60 + 72 + 86";
}

} // namespace
