// A save made by the player's keys in the battle (Ctrl+S, the first slot, OK) over slot 0's old game,
// the real game run under the file fault plan: a step failing, every step from one on, two steps,
// a step done and reported failed, a kill. After a plain start the slot loads the game the save
// said, the old one or the new one, with nothing of the save's own left, and the next save into it
// is made.
#include "support/DemoCopy.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace ff = testsupport::filefaults;

const std::string Game = std::string(KARDOL_BINARY_DIR) + "/Kardol";
// Ctrl+S in the demo battle, the first slot, OK.
const char kSaveByKeys[] = "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=7 KARDOL_FRAMES=700 "
                           "KARDOL_INPUT=\"40:key ctrl+83;50:click 400,109;60:click 490,568\"";

std::string ReadAll(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct GameRun {
    int exitCode = -1; // 128 + the signal for a killed game
    std::string out, err;
};

class SaveFaultsRun : public ::testing::Test {
protected:
    SaveFaultsRun() : root_(testsupport::TempFolder::Stay) {}

    fs::path save() const { return root_.path() / "game" / "Save"; }
    fs::path log() const { return root_.path() / "run" / "steps.log"; }

    // One run of the game in the game folder, under the plan when one is given.
    GameRun Play(const std::string& env, const ff::Plan* plan = nullptr) {
        const fs::path run = root_.path() / "run";
        fs::create_directories(run);
        fs::remove(log());
        const std::string faults = plan ? ff::PreloadedUnder(*plan, log()) : std::string();
        const std::string command = "cd '" + (root_.path() / "game").string() + "' && XDG_RUNTIME_DIR='" +
                                    run.string() + "' KARDOL_REGISTRY='" + (run / "registry.ini").string() +
                                    "' KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env +
                                    " timeout 600 " + faults + Game + " > '" + (run / "out.txt").string() +
                                    "' 2> '" + (run / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        GameRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadAll(run / "out.txt");
        r.err = ReadAll(run / "err.txt");
        return r;
    }

    void PutSave(const fs::path& from) {
        fs::remove_all(save());
        fs::copy(from, save(), fs::copy_options::recursive);
    }

    // A plain start, then slot 0 loaded and saved again at once, then played a little: the world
    // the slot held, by its digest.
    std::string StartAndLoad() {
        const GameRun started = Play("KARDOL_FRAMES=2");
        EXPECT_EQ(started.exitCode, 0) << started.err;
        const GameRun loaded = Play(
            "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=7 KARDOL_LOAD=0 KARDOL_LOAD_RESAVE=0 KARDOL_FRAMES=120");
        EXPECT_EQ(loaded.exitCode, 0) << "the load or the next save failed: " << loaded.err;
        std::smatch m;
        return std::regex_search(loaded.out, m, std::regex("world digest: ([0-9a-f]+)")) ? m[1].str()
                                                                                         : std::string();
    }

    // Nothing of a save's own is left: no hidden name of the set, no earlier version's folder, no
    // temporary file.
    void ExpectNothingLeft() {
        for (const auto& e : fs::directory_iterator(save())) {
            const std::string leaf = e.path().filename().string();
            EXPECT_FALSE(leaf[0] == '.' || leaf[0] == '~' || leaf.find(".tmp-") != std::string::npos)
                << "left: " << leaf;
        }
    }

    testsupport::TempFolder root_;
};

ff::Plan PlanOf(ff::Fault fault, int step, int second, const fs::path& under) {
    ff::Plan plan;
    plan.fault = fault;
    plan.step = step;
    plan.second = second;
    plan.under = under.string();
    return plan;
}

TEST_F(SaveFaultsRun, EachFaultLeavesTheGameTheSaveToldAndTheNextSaveIsMade) {
    ASSERT_TRUE(testsupport::CopyDemoFolder(root_.path() / "game"));
    // The old game, saved later in the battle than the keys save the new one.
    ASSERT_EQ(Play("KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=7 KARDOL_SAVE_AT=1500:0").exitCode, 0);
    const fs::path oldSave = root_.path() / "old-save", newSave = root_.path() / "new-save";
    fs::copy(save(), oldSave, fs::copy_options::recursive);
    const ff::Plan count = PlanOf(ff::Fault::Count, 0, 0, save());
    const GameRun reference = Play(kSaveByKeys, &count);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    ASSERT_EQ(reference.err.find("Could not write file"), std::string::npos) << reference.err;
    const std::vector<ff::Step> steps = ff::ReadLog(log());
    fs::copy(save(), newSave, fs::copy_options::recursive);
    const std::string newDigest = StartAndLoad();
    PutSave(oldSave);
    const std::string oldDigest = StartAndLoad();
    ASSERT_FALSE(oldDigest.empty());
    ASSERT_NE(oldDigest, newDigest);

    // The save's steps: a staged file written, the moves of the set over the slot (the sums last),
    // the commit (the set's journal saying done).
    auto leafOf = [](const std::string& path) { return fs::path(path).filename().string(); };
    auto folderOf = [](const std::string& path) { return fs::path(path).parent_path().filename().string(); };
    int stagedSpr = 0, commit = 0;
    std::vector<int> moves;
    for (size_t i = 0; i < steps.size(); ++i) {
        const ff::Step& s = steps[i];
        if (s.call != ff::Call::Rename) continue;
        if (folderOf(s.to) == ".dynasty1.new-files" && leafOf(s.to) == "dynasty1.spr") stagedSpr = int(i) + 1;
        if (folderOf(s.to) == "Save" && folderOf(s.path) == ".dynasty1.new-files")
            moves.push_back(int(i) + 1);
        if (!moves.empty() && leafOf(s.to) == ".dynasty1.journal") commit = int(i) + 1;
    }
    ASSERT_GT(stagedSpr, 0);
    ASSERT_GE(moves.size(), 14u);
    ASSERT_EQ(leafOf(steps[size_t(moves.back() - 1)].to), "dynasty1.sum");
    ASSERT_GT(commit, moves.back());
    const int sixth = moves[5], sums = moves.back();

    struct Case {
        const char* label;
        ff::Fault fault;
        int step, second;
        bool made;
    };
    std::vector<Case> cases = {
        {"a staged file cannot be written", ff::Fault::FailOne, stagedSpr, 0, false},
        {"the sums' move fails", ff::Fault::FailOne, sums, 0, false},
        {"every step fails from the sixth move", ff::Fault::FailFrom, sixth, 0, false},
        {"the sums moved in and told failed, then every step", ff::Fault::Lie, sums, sums + 1, false},
        {"the commit done and told failed", ff::Fault::Lie, commit, 0, true},
        {"the commit done and told failed, then every step", ff::Fault::Lie, commit, commit + 1, true},
        {"killed before the sixth move", ff::Fault::Kill, sixth, 0, false},
        {"killed before the commit", ff::Fault::Kill, commit, 0, false},
        {"killed after the commit", ff::Fault::Kill, commit + 1, 0, true},
    };
    // The sixth move failing, then the first rename back of the files moved in: once, or lasting.
    int back = 0;
    auto run = [&](const Case& c) {
        SCOPED_TRACE(c.label);
        PutSave(oldSave);
        const ff::Plan plan = PlanOf(c.fault, c.step, c.second, save());
        const GameRun saved = Play(kSaveByKeys, &plan);
        if (c.fault == ff::Fault::Kill) {
            EXPECT_EQ(saved.exitCode, 128 + SIGKILL) << saved.err;
        } else {
            EXPECT_EQ(saved.exitCode, 0) << saved.err;
            // A failed save is told by a message naming its file; a made one says nothing.
            const bool told = saved.err.find("Could not write file .\\Save\\") != std::string::npos;
            EXPECT_EQ(told, !c.made) << saved.err;
        }
        if (c.fault == ff::Fault::FailOne && c.step == sixth)
            for (const ff::Step& s : ff::ReadLog(log()))
                if (++back > sixth && s.call == ff::Call::Rename && folderOf(s.path) == ".dynasty1.old-files")
                    break;
        EXPECT_EQ(StartAndLoad(), c.made ? newDigest : oldDigest);
        ExpectNothingLeft();
    };
    run({"the sixth move fails", ff::Fault::FailOne, sixth, 0, false});
    ASSERT_GT(back, sixth);
    cases.push_back(
        {"the sixth move fails, then the first rename back", ff::Fault::FailTwo, sixth, back, false});
    cases.push_back({"the sixth move fails, then every step from the first rename back",
                     ff::Fault::FailTwoLasting, sixth, back, false});
    for (const Case& c : cases)
        run(c);
}

} // namespace
