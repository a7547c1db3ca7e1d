// The editor's stage set saved over the one under its name: whole or not at all, through a disk
// fault at any file and a kill at any step.
#include "stagefiles/WholeStageSave.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "records/City.h"
#include "records/TemplateTables.h"
#include "tests/stagefiles/MainStageFixture.h"
#include "tests/stagefiles/SaveFileFaults.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace mainstagetest;
namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// The files a person sees in the folder: the error list and the save's own "~" folders left out.
Files Visible() {
    Files files;
    for (const auto& e : fs::directory_iterator("."))
        if (e.is_regular_file() && e.path().filename() != "Error.lst") {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    return files;
}

void PutBack(const Files& files) {
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename() != "Error.lst") fs::remove_all(e.path());
    for (const auto& [name, bytes] : files)
        std::ofstream(name, std::ios::binary) << bytes;
}

bool NothingLeftOver() {
    return !fs::exists("~stageset") && !fs::exists("~stagekeep");
}

// An editor's stage in a folder of its own, saved once; the world then changed, so that every file
// the next save writes can be told from the one it replaces.
class WholeStageSave : public ::testing::Test {
protected:
    void SetUp() override {
        TheGameController->gameScreen = new MapView;
        TheGameController->freshStage = 1;
        TheScreenSettings->mapKeptOutside = 0;
        ASSERT_TRUE(SaveStageWhole(tables, "edit.stg"));
        oldSet = Visible();
        ASSERT_GE(oldSet.size(), 11u);
        // The main file, the listing, the map and its minimap layers: spread over the set, so that
        // a set moved in part-way shows.
        TheScreenSettings->year = 250;
        w.city1->SetInt(CityLayout::kGold, w.city1->Int(CityLayout::kGold) + 7);
        TheBattleMap->CellAt(5, 5)->groundTile ^= 0x55;
        for (uint8_t* layer : TheGameController->minimapImages)
            if (layer) layer[0] ^= 0x55;
        ASSERT_TRUE(SaveStageWhole(tables, "edit.stg"));
        newSet = Visible();
        ASSERT_NE(newSet, oldSet);
        ASSERT_TRUE(NothingLeftOver());
        PutBack(oldSet);
    }
    void TearDown() override {
        savefaults::Disarm();
        delete TheGameController->gameScreen;
        TheGameController->gameScreen = nullptr;
    }

    MainWorld w;
    TemplateTables tables;
    Files oldSet, newSet;
};

// A write refused at any file of the set, while it is written or while it is moved in, leaves every
// file with its old bytes, and a set saved under a new name leaves no file of it. A disk that goes
// on refusing (every rename, or every write) once the moves began leaves the old set at the next
// start.
TEST_F(WholeStageSave, AWriteRefusedAtAnyFileLeavesEveryFileAsItWas) {
    const struct {
        const char* name;
        std::function<savefaults::Plan(int)> plan;
    } kFaults[] = {
        {"written", [](int n) { return savefaults::Plan{.folder = "", .failStagedWrite = n}; }},
        {"moved in", [](int n) { return savefaults::Plan{.folder = "", .failMove = n}; }},
        {"moved in, renames refused from then on",
         [](int n) { return savefaults::Plan{.folder = "", .failMove = n, .lasting = true}; }},
        {"moved in, the folder read-only from then on",
         [](int n) {
             return savefaults::Plan{.folder = "", .failMove = n, .lasting = true, .everyWrite = true};
         }},
    };
    for (const auto& fault : kFaults)
        for (const char* path : {"edit.stg", "other.stg"}) {
            int failures = 0;
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(fault.name) + " " + path + ", file " + std::to_string(n));
                PutBack(oldSet);
                savefaults::Arm(fault.plan(n));
                const bool saved = SaveStageWhole(tables, path);
                const bool failed = savefaults::Failed();
                savefaults::Disarm();
                if (!failed) {
                    EXPECT_TRUE(saved) << "past the last file";
                    if (std::string(path) == "edit.stg") EXPECT_EQ(Visible(), newSet);
                    break;
                }
                ++failures;
                EXPECT_FALSE(saved);
                // The next start.
                EXPECT_TRUE(FinishInterruptedStageSave());
                EXPECT_EQ(Visible(), oldSet);
                EXPECT_TRUE(NothingLeftOver());
            }
            // Each of the set's files; written, the keep's list too.
            EXPECT_GE(failures, int(oldSet.size())) << fault.name << " " << path;
        }
}

// Killed before any step of the save, the folder holds the old set or the new one once the next
// start has run, never a mix; and where the kill left a mix, so does a kill at any step of the start
// that puts the old set back, followed by another start.
TEST_F(WholeStageSave, AKillAtAnyStepLeavesTheOldSetOrTheNewOne) {
    // The save, or with `start` the start after it, killed before its step; whether the kill came.
    const auto killedAt = [&](int step, bool start) {
        const pid_t child = fork();
        if (child == 0) {
            savefaults::Arm({.folder = "", .killAtAnyStep = step});
            if (start)
                FinishInterruptedStageSave();
            else
                SaveStageWhole(tables, "edit.stg");
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 9;
    };
    int kills = 0, oldSets = 0, newSets = 0;
    bool mixTried = false;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("save killed before step " + std::to_string(step));
        PutBack(oldSet);
        const bool killed = killedAt(step, false);
        const Files left = Visible();
        if (killed && left != oldSet && left != newSet && !mixTried) {
            mixTried = true;
            int startKills = 0;
            for (int again = 1;; ++again) {
                SCOPED_TRACE("the next start killed before step " + std::to_string(again));
                PutBack(oldSet);
                ASSERT_TRUE(killedAt(step, false));
                const bool startKilled = killedAt(again, true);
                EXPECT_TRUE(FinishInterruptedStageSave());
                EXPECT_EQ(Visible(), oldSet);
                if (!startKilled) break;
                ++startKills;
            }
            EXPECT_GE(startKills, 1);
            PutBack(oldSet);
            ASSERT_TRUE(killedAt(step, false));
        }
        EXPECT_TRUE(FinishInterruptedStageSave());
        const Files after = Visible();
        EXPECT_TRUE(after == oldSet || after == newSet);
        EXPECT_TRUE(NothingLeftOver());
        oldSets += after == oldSet;
        newSets += after == newSet;
        if (!killed) break;
        ++kills;
    }
    EXPECT_TRUE(mixTried) << "no kill fell among the moves";
    EXPECT_GE(kills, 2 * int(oldSet.size()));
    EXPECT_GE(oldSets, int(oldSet.size()));
    EXPECT_GE(newSets, 2) << "killed after the save was made, and not killed";
}

} // namespace
