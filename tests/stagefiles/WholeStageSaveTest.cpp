// The editor's stage set saved over the one under its name: whole or not at all, through a disk
// fault at any step, two faults, and a kill at any step; in the game folder and in a folder inside
// it that is another disk.
#include "stagefiles/WholeStageSave.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "platform/AtomicTemps.h"
#include "platform/ReplaceSet.h"
#include "records/City.h"
#include "records/TemplateTables.h"
#include "stagefiles/StageSetRecovery.h"
#include "support/FileFaults.h"
#include "support/FolderFiles.h"
#include "tests/stagefiles/MainStageFixture.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace mainstagetest;
namespace fs = std::filesystem;
namespace ff = testsupport::filefaults;

namespace {

using Files = testsupport::FolderFiles;

constexpr auto Read = &testsupport::ReadBytes;

constexpr auto Everything = &testsupport::EverythingHere;

// The files of a folder a person sees: no scratch name (they begin with a dot), no temporary file.
Files SetIn(const fs::path& folder) {
    Files files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string leaf = e.path().filename().string();
        if (e.is_regular_file() && leaf != "Error.lst" && leaf[0] != '.' && !platform::IsAtomicTempName(leaf))
            files[leaf] = Read(e.path());
    }
    return files;
}

// The folder holds exactly these sets (the game folder's, and a subfolder's when given).
Files Holding(const Files& top, const Files& sub = {}) {
    Files files = top;
    if (!sub.empty()) files["sub/"] = "";
    for (const auto& [name, bytes] : sub)
        files["sub/" + name] = bytes;
    return files;
}

void PutBack(const Files& top, const Files& sub = {}) {
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename() != "Error.lst") fs::remove_all(e.path());
    for (const auto& [name, bytes] : Holding(top, sub))
        if (name.back() == '/')
            fs::create_directories(name);
        else
            std::ofstream(name, std::ios::binary) << bytes;
}

ff::Plan PlanOf(ff::Fault fault, int step, int second = 0) {
    ff::Plan plan;
    plan.fault = fault;
    plan.step = step;
    plan.second = second;
    plan.under = fs::current_path().string();
    return plan;
}

// An editor's stage in a folder of its own, saved once; the world then changed, so that every file
// the next save writes can be told from the one it replaces.
class WholeStageSave : public ::testing::Test {
protected:
    void SetUp() override {
        ff::SkipDiskWaits(true);
        TheGameController->gameScreen = new MapView;
        TheGameController->freshStage = 1;
        TheScreenSettings->mapKeptOutside = 0;
        ASSERT_TRUE(SaveStageWhole(tables, "edit.stg"));
        oldSet = SetIn(".");
        ASSERT_GE(oldSet.size(), 11u);
        ASSERT_EQ(Everything(), Holding(oldSet)) << "a save no fault met left something beside the set";
        // The main file, the listing, the map and its minimap layers: spread over the set, so that
        // a set moved in part-way shows.
        TheScreenSettings->year = 250;
        w.city1->SetInt(CityLayout::kGold, w.city1->Int(CityLayout::kGold) + 7);
        TheBattleMap->CellAt(5, 5)->groundTile ^= 0x55;
        for (uint8_t* layer : TheGameController->minimapImages)
            if (layer) layer[0] ^= 0x55;
        ASSERT_TRUE(SaveStageWhole(tables, "edit.stg"));
        newSet = SetIn(".");
        ASSERT_NE(newSet, oldSet);
        ASSERT_EQ(Everything(), Holding(newSet));
        PutBack(oldSet);
    }
    void TearDown() override {
        ff::Disarm();
        ff::SkipDiskWaits(false);
        delete TheGameController->gameScreen;
        TheGameController->gameScreen = nullptr;
    }

    // The steps of a save of the path that no fault meets, from the folder as `before` puts it; the
    // commit point is the last rename onto the set's journal.
    std::vector<ff::Step> Reference(const char* path, int& commit) {
        {
            ff::Scoped count(PlanOf(ff::Fault::Count, 0));
            EXPECT_TRUE(SaveStageWhole(tables, path));
        }
        const auto steps = ff::Log();
        commit = 0;
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].call == ff::Call::Rename && fs::path(steps[i].to).filename() == ".edit.journal")
                commit = int(i) + 1;
        return steps;
    }

    MainWorld w;
    TemplateTables tables;
    Files oldSet, newSet;
};

// The renames of a save's steps that move a file of the set in: from its scratch folder into its
// folder, numbered among the renames.
std::vector<int> MovesIn(const std::vector<ff::Step>& steps) {
    std::vector<int> moves;
    int renames = 0;
    for (const auto& s : steps) {
        if (s.call != ff::Call::Rename) continue;
        ++renames;
        if (fs::path(s.path).parent_path().filename() == ".edit.new-files" &&
            fs::path(s.to).parent_path().filename() != ".edit.new-files")
            moves.push_back(renames);
    }
    return moves;
}

// The file a rename of the steps (numbered among the renames) put in place.
fs::path RenamedOnto(const std::vector<ff::Step>& steps, int rename) {
    for (const auto& s : steps)
        if (s.call == ff::Call::Rename && --rename == 0) return fs::path(s.to).filename();
    return {};
}

// A step refused alone, or done and then reported failed: the save says which set is in place, and
// the folder holds it right away, before any recovery: a failed save has put the old set back at
// once. A disk that goes on refusing from a step on leaves the old set once the next start has run.
// A set saved under a new name leaves no file of it.
TEST_F(WholeStageSave, AFailedStepLeavesTheOldSetAtOnceOrTheNewOne) {
    for (const char* path : {"edit.stg", "other.stg"}) {
        PutBack(oldSet);
        const bool over = std::string(path) == "edit.stg";
        int commit = 0;
        const auto steps = Reference(path, commit);
        const Files made = SetIn(".");
        ASSERT_NE(made, oldSet);
        if (over) ASSERT_EQ(made, newSet);
        int failures = 0, saves = 0;
        for (int k = 1; k <= int(steps.size()); ++k)
            for (const ff::Fault fault : {ff::Fault::FailOne, ff::Fault::Lie, ff::Fault::FailFrom}) {
                // Under a new name, one step failing alone.
                if (!over && fault != ff::Fault::FailOne) continue;
                SCOPED_TRACE(std::string(path) + " under " + ff::FormatPlan(PlanOf(fault, k)) + " (" +
                             ff::CallName(steps[k - 1].call) + " " + steps[k - 1].path + ")");
                PutBack(oldSet);
                fs::remove("Error.lst");
                bool saved = false;
                {
                    ff::Scoped faults(PlanOf(fault, k));
                    saved = SaveStageWhole(tables, path);
                }
                // A file that could not be moved in is named in the error list.
                const fs::path from(steps[k - 1].path), to(steps[k - 1].to);
                if (fault == ff::Fault::FailOne && steps[k - 1].call == ff::Call::Rename &&
                    from.parent_path().filename().string().ends_with(".new-files") &&
                    !to.parent_path().filename().string().ends_with(".new-files"))
                    EXPECT_NE(Read("Error.lst").find(to.filename().string() + ",cannot be written"),
                              std::string::npos);
                saves += saved;
                failures += !saved;
                // What the save said is on the disk now, unless the disk went on refusing.
                if (fault != ff::Fault::FailFrom || saved)
                    EXPECT_EQ(SetIn("."), saved ? made : oldSet) << "not in place at once";
                FinishInterruptedStageSaves(); // the next start
                EXPECT_EQ(Everything(), Holding(saved ? made : oldSet));
            }
        // Each file of the set fails the save once at least.
        EXPECT_GE(failures, int(oldSet.size())) << path;
        EXPECT_GT(saves, 0) << path;
    }
}

// Two faults in one save: a move into the set fails, then a rename that puts a file back, once or
// from then on. The save is told failed; the old set is back once the next start has run, with
// nothing left beside it.
TEST_F(WholeStageSave, AMoveAndARenameBackFailingLeaveTheOldSetAfterTheNextStart) {
    int commit = 0;
    const std::vector<int> moves = MovesIn(Reference("edit.stg", commit));
    ASSERT_GE(moves.size(), oldSet.size());
    int mixedAtOnce = 0;
    for (const int move : moves)
        for (int back = move + 1; back <= move + 3; ++back)
            for (const ff::Fault fault : {ff::Fault::FailTwo, ff::Fault::FailTwoLasting}) {
                ff::Plan plan = PlanOf(fault, move, back);
                plan.call = ff::Call::Rename;
                SCOPED_TRACE(ff::FormatPlan(plan));
                PutBack(oldSet);
                {
                    ff::Scoped faults(plan);
                    EXPECT_FALSE(SaveStageWhole(tables, "edit.stg"));
                }
                mixedAtOnce += SetIn(".") != oldSet;
                FinishInterruptedStageSaves();
                EXPECT_EQ(Everything(), Holding(oldSet));
            }
    EXPECT_GT(mixedAtOnce, 0) << "no second fault met the putting back";
}

// Killed before any step of the save, the folder holds the old set or the new one once the next
// start has run, never a mix: the new one exactly when the kill came after the commit point. Where
// the kill left a mix, so does a kill at any step of the start that puts the old set back, followed
// by another start.
TEST_F(WholeStageSave, AKillAtAnyStepLeavesTheOldSetOrTheNewOne) {
    int commit = 0;
    const auto steps = Reference("edit.stg", commit);
    ASSERT_GT(commit, 0);
    // The save, or with `start` the start after it, killed before its step; whether the kill came.
    const auto killedAt = [&](int step, bool start) {
        const pid_t child = fork();
        if (child == 0) {
            ff::Arm(PlanOf(ff::Fault::Kill, step));
            if (start)
                FinishInterruptedStageSaves();
            else
                SaveStageWhole(tables, "edit.stg");
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };
    int oldSets = 0, newSets = 0;
    bool mixTried = false;
    for (int step = 1; step <= int(steps.size()) + 1; ++step) {
        SCOPED_TRACE("save killed before step " + std::to_string(step));
        PutBack(oldSet);
        const bool killed = killedAt(step, false);
        ASSERT_EQ(killed, step <= int(steps.size()));
        const Files left = SetIn(".");
        if (left != oldSet && left != newSet && !mixTried) {
            mixTried = true;
            int startKills = 0;
            for (int again = 1;; ++again) {
                SCOPED_TRACE("the next start killed before step " + std::to_string(again));
                PutBack(oldSet);
                ASSERT_TRUE(killedAt(step, false));
                const bool startKilled = killedAt(again, true);
                FinishInterruptedStageSaves();
                EXPECT_EQ(Everything(), Holding(oldSet));
                if (!startKilled) break;
                ++startKills;
            }
            EXPECT_GE(startKills, 1);
            PutBack(oldSet);
            ASSERT_TRUE(killedAt(step, false));
        }
        FinishInterruptedStageSaves();
        EXPECT_EQ(Everything(), Holding(step > commit ? newSet : oldSet));
        oldSets += step <= commit;
        newSets += step > commit;
    }
    EXPECT_TRUE(mixTried) << "no kill fell among the moves";
    EXPECT_GE(oldSets, 2 * int(oldSet.size()));
    EXPECT_GE(newSets, 2) << "killed after the save was made, and not killed";
}

// A stage set in a folder inside the game folder that is another disk (every rename or link
// between it and the rest fails as across file systems) is saved whole, with nothing left in
// either folder. Every rename of its set refused as across file systems from the first move on:
// nothing was moved in, so the old set is whole at once and nothing waits; the next save is made.
TEST_F(WholeStageSave, ASetInAFolderOnAnotherDiskIsSavedWhole) {
    const Files top = {{"stage02.stg", "the game folder's own"}};
    PutBack(top, oldSet);
    ff::Plan mounted = PlanOf(ff::Fault::Count, 0);
    mounted.mount = (fs::current_path() / "sub").string();
    {
        ff::Scoped faults(mounted);
        EXPECT_TRUE(SaveStageWhole(tables, "sub/edit.stg"));
    }
    EXPECT_EQ(Everything(), Holding(top, newSet));
    const std::vector<int> moves = MovesIn(ff::Log());
    ASSERT_FALSE(moves.empty());

    PutBack(top, oldSet);
    ff::Plan across = PlanOf(ff::Fault::FailFrom, moves.front());
    across.call = ff::Call::Rename;
    across.error = EXDEV;
    {
        ff::Scoped faults(across);
        EXPECT_FALSE(SaveStageWhole(tables, "sub/edit.stg"));
    }
    EXPECT_EQ(Everything(), Holding(top, oldSet)) << "put back whole at once, nothing left";
    EXPECT_FALSE(platform::ReplaceSetWaiting("sub", "edit"));
    EXPECT_TRUE(StageSetHeldBy("sub/edit.stg").leftover.empty());
    EXPECT_TRUE(SaveStageWhole(tables, "sub/edit.stg"));
    EXPECT_EQ(Everything(), Holding(top, newSet));
}

// The set's files as the folder has them under other letters (the game finds a file whatever its
// letters' case): the save replaces each under the name it has, and adds none beside it.
TEST_F(WholeStageSave, FilesOfTheSetUnderOtherLettersAreReplacedUnderTheirOwnNames) {
    const auto upper = [](std::string name, size_t from) {
        for (size_t i = from; i < name.size(); ++i)
            if (name[i] >= 'a' && name[i] <= 'z') name[i] = char(name[i] - 'a' + 'A');
        return name;
    };
    Files old, made;
    int n = 0;
    for (const auto& [name, bytes] : oldSet) {
        // Every other file in capitals, from the whole name or only from its ending on.
        const std::string named = n % 3 == 0 ? name : n % 3 == 1 ? upper(name, 0) : upper(name, 4);
        old[named] = bytes;
        made[named] = newSet.at(name);
        ++n;
    }
    ASSERT_NE(old, oldSet);
    for (const char* path : {"edit.stg", "EDIT.STG"}) {
        SCOPED_TRACE(path);
        PutBack(old);
        EXPECT_TRUE(SaveStageWhole(tables, path));
        EXPECT_EQ(Everything(), Holding(made));
    }
}

// A set whose old files the disk will not let be put back waits, and holds only its own stage: that
// stage is neither read nor saved; another stage of its folder, and the stage of the same name in
// another folder, are. A set of another kind waiting in the folder, or in the game folder above it
// (an update's), holds the stages whose files it would put back. Once the disk lets it, the next
// start puts every old file back.
TEST_F(WholeStageSave, ASetThatCannotBePutBackHoldsOnlyTheStagesWhoseFilesItWouldPutBack) {
    const auto named = [](const Files& set, const std::string& base) {
        Files out;
        for (const auto& [name, bytes] : set)
            out[base + name.substr(4)] = bytes; // after "edit"
        return out;
    };
    const auto both = [](Files a, const Files& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    PutBack(both(oldSet, named(oldSet, "two")), oldSet);
    int commit = 0;
    const auto steps = Reference("edit.stg", commit);
    const std::vector<int> moves = MovesIn(steps);
    ASSERT_GE(moves.size(), 2u);
    const fs::path first = RenamedOnto(steps, moves[0]);
    PutBack(both(oldSet, named(oldSet, "two")), oldSet);
    // The second move fails, then every rename from there on: the file moved first stays new.
    {
        ff::Plan plan = PlanOf(ff::Fault::FailTwoLasting, moves[1], moves[1] + 1);
        plan.call = ff::Call::Rename;
        ff::Scoped faults(plan);
        EXPECT_FALSE(SaveStageWhole(tables, "edit.stg"));
    }
    ASSERT_TRUE(platform::ReplaceSetWaiting(".", "edit")) << "the put-back was not refused";
    // The disk goes on refusing to put that file back.
    ff::Plan stuck = PlanOf(ff::Fault::FailFrom, 1);
    stuck.call = ff::Call::Rename;
    stuck.under = (fs::current_path() / first).string();
    {
        ff::Scoped faults(stuck);
        EXPECT_FALSE(StageSetHeldBy("edit.stg").leftover.empty());
        EXPECT_FALSE(StageSetHeldBy("EDIT.STG").leftover.empty()) << "the same stage by other letters";
        EXPECT_FALSE(SaveStageWhole(tables, "edit.stg"));
        EXPECT_TRUE(StageSetHeldBy("two.stg").leftover.empty());
        EXPECT_TRUE(StageSetHeldBy("sub/edit.stg").leftover.empty());
        EXPECT_TRUE(SaveStageWhole(tables, "two.stg"));
        EXPECT_TRUE(SaveStageWhole(tables, "sub/edit.stg"));
        EXPECT_EQ(Read(first), newSet.at(first.string())) << "the file moved first is the new one";
    }
    FinishInterruptedStageSaves();
    EXPECT_EQ(Everything(), Holding(both(oldSet, named(newSet, "two")), newSet));

    // An update of the game folder that replaces a file of "two" and one of the subfolder's stage:
    // its second move fails, then every rename back.
    const auto update = [&](const ff::Plan& plan) {
        ff::Scoped faults(plan);
        platform::ReplaceSet set(".");
        for (const char* target : {"two.spr", "sub/edit.spr"})
            if (!set.Stage(target, reinterpret_cast<const uint8_t*>("update"), 6, false)) return false;
        return set.Commit(nullptr);
    };
    const Files top = both(oldSet, named(newSet, "two"));
    ASSERT_TRUE(update(PlanOf(ff::Fault::Count, 0)));
    std::vector<int> updateMoves;
    int renames = 0;
    for (const auto& s : ff::Log())
        if (s.call == ff::Call::Rename && ++renames > 0 && fs::path(s.to).filename() == "edit.spr")
            updateMoves.push_back(renames);
    ASSERT_EQ(updateMoves.size(), 1u);
    PutBack(top, newSet);
    ff::Plan plan = PlanOf(ff::Fault::FailTwoLasting, updateMoves[0], updateMoves[0] + 1);
    plan.call = ff::Call::Rename;
    EXPECT_FALSE(update(plan));
    ASSERT_TRUE(platform::ReplaceSetWaiting(".", "replace"));
    ASSERT_EQ(Read("two.spr"), "update") << "the update's first move was not left waiting";
    {
        stuck.under = (fs::current_path() / "two.spr").string();
        ff::Scoped faults(stuck);
        EXPECT_FALSE(StageSetHeldBy("two.stg").leftover.empty());
        EXPECT_FALSE(StageSetHeldBy("sub/edit.stg").leftover.empty());
        EXPECT_TRUE(StageSetHeldBy("edit.stg").leftover.empty());
        EXPECT_FALSE(SaveStageWhole(tables, "two.stg")) << "a file the update waits to put back";
        EXPECT_TRUE(SaveStageWhole(tables, "edit.stg"));
    }
    FinishInterruptedStageSaves();
    EXPECT_EQ(Everything(), Holding(both(newSet, named(newSet, "two")), newSet));
}

// A damaged journal may name any file of its folder or below: every stage there is held by it,
// by name and as damaged, and saved over by nothing; a stage above it is not held.
TEST_F(WholeStageSave, ADamagedJournalHoldsEveryStageOfItsFolderAndBelow) {
    PutBack(oldSet, oldSet);
    fs::create_directories("sub");
    std::ofstream("sub/.junk.journal") << "not a journal";
    const StageSetHold held = StageSetHeldBy("sub/edit.stg");
    EXPECT_EQ(held.leftover, "sub/.junk.journal");
    EXPECT_TRUE(held.damaged);
    EXPECT_NE(StageSetHoldAdvice(held).find("remove it"), std::string::npos);
    EXPECT_FALSE(SaveStageWhole(tables, "sub/edit.stg"));
    EXPECT_TRUE(StageSetHeldBy("edit.stg").leftover.empty());
    EXPECT_TRUE(SaveStageWhole(tables, "edit.stg"));
    EXPECT_EQ(Read("sub/.junk.journal"), "not a journal");
}

// A set cut off while it put its old files back, whose kept copy has since become a folder: no start
// will put it back, and the stage maker is told to remove the journal; removed, the stage opens.
TEST_F(WholeStageSave, ASetThatCanNeverBePutBackNamesItsJournalToRemove) {
    PutBack(oldSet, oldSet);
    int commit = 0;
    const auto steps = Reference("edit.stg", commit);
    const std::vector<int> moves = MovesIn(steps);
    ASSERT_GE(moves.size(), 2u);
    PutBack(oldSet, oldSet);
    {
        ff::Plan plan = PlanOf(ff::Fault::FailTwoLasting, moves[1], moves[1] + 1);
        plan.call = ff::Call::Rename;
        ff::Scoped faults(plan);
        EXPECT_FALSE(SaveStageWhole(tables, "edit.stg"));
    }
    ASSERT_TRUE(platform::ReplaceSetWaiting(".", "edit"));
    const fs::path first = RenamedOnto(steps, moves[0]);
    const fs::path kept = fs::path(".edit.old-files") / first.filename();
    ASSERT_TRUE(fs::is_regular_file(kept));
    fs::remove(kept);
    fs::create_directories(kept / "inner");
    const StageSetHold held = StageSetHeldBy("edit.stg");
    EXPECT_EQ(held.leftover, ".edit.journal");
    EXPECT_TRUE(held.stuck);
    EXPECT_NE(StageSetHoldAdvice(held).find("can never be put back: remove it"), std::string::npos)
        << StageSetHoldAdvice(held);
    fs::remove(".edit.journal");
    EXPECT_TRUE(StageSetHeldBy("edit.stg").leftover.empty());
}

// The start finds the sets cut off in the folders inside the game folder, and puts their old files
// back; it follows no link out of the game folder.
TEST_F(WholeStageSave, TheStartPutsBackASetCutOffInAFolderInsideTheGameFolder) {
    const char* kFolders[] = {"sub", "sub/deeper", "a/b/c/d"};
    PutBack(oldSet, oldSet);
    int commit = 0;
    const auto steps = Reference("sub/edit.stg", commit);
    const std::vector<int> moves = MovesIn(steps);
    ASSERT_GE(moves.size(), 6u);
    // The step of the fifth move.
    int killAt = 0;
    for (int i = 0, renames = 0; i < int(steps.size()) && !killAt; ++i)
        if (steps[size_t(i)].call == ff::Call::Rename && ++renames == moves[4]) killAt = i + 1;
    PutBack(oldSet);
    for (const char* folder : kFolders) {
        fs::create_directories(folder);
        for (const auto& [name, bytes] : oldSet)
            std::ofstream(fs::path(folder) / name, std::ios::binary) << bytes;
    }
    // Each save killed among its moves, a mix left in its folder.
    for (const char* folder : kFolders) {
        const pid_t child = fork();
        if (child == 0) {
            ff::Arm(PlanOf(ff::Fault::Kill, killAt));
            SaveStageWhole(tables, (std::string(folder) + "/edit.stg").c_str());
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << folder;
        EXPECT_NE(SetIn(folder), oldSet) << folder << " holds no mix";
        EXPECT_NE(SetIn(folder), newSet) << folder << " holds no mix";
    }
    // The last one behind a link to a folder outside the game folder: not the game's, left alone.
    const fs::path away =
        fs::current_path().parent_path() / (fs::current_path().filename().string() + "-away");
    fs::rename("a", away);
    fs::create_directory_symlink(away, "a");
    const auto tree = [](const fs::path& root) {
        Files f;
        for (const auto& e : fs::recursive_directory_iterator(root))
            f[e.path().lexically_relative(root).string()] = e.is_regular_file() ? Read(e.path()) : "";
        return f;
    };
    const Files awayBefore = tree(away);
    FinishInterruptedStageSaves();
    Files now = Everything();
    EXPECT_EQ(now.erase("a/"), 1u);
    Files expected = Holding(oldSet, oldSet);
    expected["sub/deeper/"] = "";
    for (const auto& [name, bytes] : oldSet)
        expected["sub/deeper/" + name] = bytes;
    EXPECT_EQ(now, expected);
    EXPECT_EQ(tree(away), awayBefore) << "the start followed the link";
    fs::remove_all(away);
}

} // namespace
