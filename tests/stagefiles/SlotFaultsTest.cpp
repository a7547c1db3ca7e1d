// A save over slot 0's old game under the file fault plan: each step of the save failing once or
// from then on, two faults in one save, a step done and reported failed, a kill; and a second fault
// before the next start. The save is told as made exactly when the new game is the slot's; else the
// old game is back at once or after the next start, with nothing of the save's own left; the next
// save is made.
#include "platform/ReplaceSet.h"
#include "stagefiles/SaveSlots.h"
#include "stagefiles/SlotStaging.h"
#include "support/FileFaults.h"
#include "tests/stagefiles/MainStageFixture.h"
#include "tests/stagefiles/SlotFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace mainstagetest;
using namespace slottest;
namespace ff = testsupport::filefaults;

namespace {

// A file of slot 0's set, named as the save folder holds it: "dynasty1.age", not a name of the
// save's own.
bool SlotLeaf(const fs::path& path) {
    return path.parent_path().filename() == "Save" && path.filename().string().rfind("dynasty1.", 0) == 0;
}

// Set by a test, read by the rename hook: at the save's n-th rename of a set file (moves numbered
// from 1, then the putting back), that move's staged file goes, so the move fails, and the plan is
// armed from there.
int failingMove = 0;
std::string failingMoveFrom;
ff::Plan planFromThere;
// The child kills itself before the put-back's n-th rename.
int killAtRename = 0;

void AtRename(int number) {
    if (number == killAtRename) _exit(9);
    if (number != failingMove) return;
    fs::remove(failingMoveFrom);
    ff::Arm(planFromThere);
}

class SlotFaults : public ::testing::Test {
protected:
    SlotFaults() {
        TheGameController->gameScreen = new MapView;
        ff::SkipDiskWaits(true);
        failingMove = killAtRename = 0;
    }
    ~SlotFaults() override {
        ff::Disarm();
        ff::SkipDiskWaits(false);
        platform::SetReplaceRenameHook(nullptr);
    }

    // The plan over the save folder.
    static ff::Plan Plan(ff::Fault fault, int step, int second = 0, ff::Call call = ff::Call::Any) {
        ff::Plan plan;
        plan.fault = fault;
        plan.step = step;
        plan.second = second;
        plan.call = call;
        plan.under = fs::absolute("Save").string();
        return plan;
    }

    static void PutOld(const Files& oldGame) {
        fs::remove_all("Save");
        PutFiles("Save", oldGame);
    }

    // The steps of a save over the old game that no fault meets, and the game it makes.
    void CountSave(const Files& oldGame) {
        PutOld(oldGame);
        {
            ff::Scoped count(Plan(ff::Fault::Count, 0));
            ASSERT_EQ(tables.SaveGame(0), 1);
            steps = ff::Log();
        }
        newGame = SavedFiles(0);
        ASSERT_NE(newGame, oldGame);
        moves.clear();
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].call == ff::Call::Rename && SlotLeaf(steps[i].to) && !SlotLeaf(steps[i].path))
                moves.push_back(int(i) + 1);
        ASSERT_GE(moves.size(), 14u);
        ASSERT_EQ(fs::path(steps[size_t(moves.back() - 1)].to).filename(), "dynasty1.sum") << "sums last";
        PutOld(oldGame);
    }

    const ff::Step& At(int step) const { return steps[size_t(step - 1)]; }
    // The slot's own name of the file a step names.
    std::string SlotName(int step) const { return ".\\Save\\" + fs::path(At(step).to).filename().string(); }
    // A step's number among the renames.
    int AmongRenames(int step) const {
        int n = 0;
        for (int i = 1; i <= step; ++i)
            n += At(i).call == ff::Call::Rename;
        return n;
    }
    // The commit point: the set's journal put in place after the last move.
    int CommitStep() const {
        for (size_t i = size_t(moves.back()); i < steps.size(); ++i)
            if (steps[i].call == ff::Call::Rename && fs::path(steps[i].to).filename() == ".dynasty1.journal")
                return int(i) + 1;
        return 0;
    }

    // The save under the plan in this process; its result.
    int SaveUnder(const ff::Plan& plan) {
        ff::Scoped faults(plan);
        return tables.SaveGame(0);
    }

    // The slot holds a game saved in the year 210, with nothing of the save's own left.
    void ExpectTheNewGame() {
        EXPECT_EQ(FolderNames("Save").size(), newGame.size()) << "nothing staged or kept left";
        TheScreenSettings->year = 215;
        ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
        EXPECT_EQ(TheScreenSettings->year, 210);
        TheScreenSettings->year = 210;
    }

    // Arms the rename hook: the move of that number fails, and the plan counts from it.
    void FailMoveThen(size_t move, const ff::Plan& plan) {
        failingMove = int(move) + 1;
        failingMoveFrom = At(moves[move]).path;
        planFromThere = plan;
        platform::SetReplaceRenameHook(AtRename);
    }

    MainWorld w;
    const ScreensRelease release;
    TemplateTables tables;
    std::vector<ff::Step> steps;
    std::vector<int> moves; // the steps that move a file of the set over the slot, in their order
    Files newGame;
};

int ChildStatus(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A move that fails, each in turn: the save is told as failed by the file it could not move in, and
// the slot's old game is back at once. The putting back failing once as well leaves it to the next
// load; failing from then on, the slot is refused by a file of its own and no save is made over it
// until the disk lets it be put back. Killed at each rename of the putting back, the next load finds
// the old game whole. A folder where a slot file goes fails the save before any move.
TEST_F(SlotFaults, ARenameThatFailsPartWayFailsTheSaveAndPutsTheOldGameBack) {
    // The old game as an earlier version left it, without its sums and label: those go as well.
    const Files oldGame = SaveOldGame(tables, OldGame::EarlierVersion);
    CountSave(oldGame);
    ASSERT_EQ(moves.size(), oldGame.size() + 2);
    auto loadsTheOldGame = [&] {
        ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
        EXPECT_EQ(TheScreenSettings->year, 200);
        TheScreenSettings->year = 210;
        EXPECT_EQ(FolderNames("Save").size(), oldGame.size()) << "nothing staged or kept left";
        EXPECT_TRUE(SavedFiles(0) == oldGame);
    };
    for (const int move : moves) {
        SCOPED_TRACE("the move onto " + At(move).to + " fails");
        PutOld(oldGame);
        fs::remove("Error.lst");
        EXPECT_EQ(SaveUnder(Plan(ff::Fault::FailOne, move)), 0);
        EXPECT_EQ(SaveFailureFile(), SlotName(move));
        EXPECT_NE(ReadText("Error.lst").find(SlotName(move) + ",cannot be written"), std::string::npos);
        EXPECT_TRUE(SavedFiles(0) == oldGame) << "put back at once";
        loadsTheOldGame();
    }

    // The sixth move fails, then the first rename back.
    PutOld(oldGame);
    {
        ff::Scoped faults(Plan(ff::Fault::FailOne, moves[5]));
        tables.SaveGame(0);
    }
    int back = 0;
    const std::vector<ff::Step> failed = ff::Log();
    for (size_t i = size_t(moves[5]); i < failed.size() && !back; ++i)
        if (failed[i].call == ff::Call::Rename && SlotLeaf(failed[i].to) &&
            fs::path(failed[i].path).parent_path().filename() == ".dynasty1.old-files")
            back = int(i) + 1;
    ASSERT_GT(back, 0);
    PutOld(oldGame);
    EXPECT_EQ(SaveUnder(Plan(ff::Fault::FailTwo, moves[5], back)), 0);
    EXPECT_TRUE(platform::ReplaceSetWaiting("Save", "dynasty1"));
    loadsTheOldGame();
    // Every rename from then on fails: while it lasts the slot is refused by the file that cannot
    // be put back, and a save into it is not made.
    PutOld(oldGame);
    {
        ff::Scoped faults(Plan(ff::Fault::FailTwoLasting, moves[5], back));
        EXPECT_EQ(tables.SaveGame(0), 0);
        EXPECT_EQ(tables.SaveGame(0), 0);
        EXPECT_EQ(SaveFailureFile().rfind(".\\Save\\dynasty1.", 0), 0u) << SaveFailureFile();
        EXPECT_EQ(tables.LoadGame(0), 0);
        EXPECT_EQ(tables.unreadFile.rfind(".\\Save\\dynasty1.", 0), 0u) << tables.unreadFile;
        EXPECT_TRUE(CheckSaveSlot(0).unwritable);
    }
    loadsTheOldGame();

    // Killed at each rename of the putting back after the sixth move failed: five files had moved.
    int kills = 0;
    for (killAtRename = 7;; ++killAtRename) {
        SCOPED_TRACE("killed at rename " + std::to_string(killAtRename));
        PutOld(oldGame);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ff::Arm(Plan(ff::Fault::FailOne, moves[5]));
            platform::SetReplaceRenameHook(AtRename);
            tables.SaveGame(0);
            _exit(0);
        }
        const int status = ChildStatus(child);
        loadsTheOldGame();
        if (status != 9) break;
        ++kills;
    }
    EXPECT_EQ(kills, 5);

    // A folder where a slot file goes, its game whole but for that listing, which no load reads.
    PutOld(oldGame);
    fs::remove("Save/dynasty1.castle");
    fs::create_directories("Save/dynasty1.castle/in-the-way");
    EXPECT_EQ(tables.SaveGame(0), 0);
    EXPECT_EQ(SaveFailureFile(), ".\\Save\\dynasty1.castle");
    ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
    EXPECT_EQ(TheScreenSettings->year, 200);
    auto without = oldGame;
    without.erase("dynasty1.castle");
    EXPECT_EQ(SavedFiles(0), without);
    EXPECT_EQ(FolderNames("Save").size(), oldGame.size()) << "nothing staged or kept left";
}

// A disk that fails every rename from one of the moves on, as one turned read-only part-way: the save
// is told as failed by the slot file it could not move in. While the fault lasts, neither a start
// nor a load takes the new game; once it has passed, the next start puts the old game back whole.
TEST_F(SlotFaults, RenamesThatKeepFailingFromAMoveOnLeaveTheOldGame) {
    for (const OldGame kind : {OldGame::WithSums, OldGame::EarlierVersion}) {
        const Files oldGame = SaveOldGame(tables, kind);
        CountSave(oldGame);
        for (size_t k = 0; k < moves.size(); ++k) {
            SCOPED_TRACE("old game " + std::to_string(int(kind)) + ", renames fail from the move onto " +
                         At(moves[k]).to);
            PutOld(oldGame);
            ff::Scoped faults(Plan(ff::Fault::FailFrom, AmongRenames(moves[k]), 0, ff::Call::Rename));
            EXPECT_EQ(tables.SaveGame(0), 0);
            EXPECT_EQ(SaveFailureFile(), SlotName(moves[k]));
            EXPECT_NE(ReadText("Error.lst").find(SlotName(moves[k]) + ",cannot be written"),
                      std::string::npos);
            FinishInterruptedSaves();
            // Nothing had moved: nothing waits. Else the slot is refused by a file still to go back.
            if (k == 0) {
                ExpectTheOldGameWhole(tables, oldGame);
                continue;
            }
            EXPECT_EQ(tables.LoadGame(0), 0);
            EXPECT_EQ(tables.unreadFile.rfind(".\\Save\\dynasty1.", 0), 0u) << tables.unreadFile;
            EXPECT_EQ(TheScreenSettings->year, 210);
            ff::Disarm();
            FinishInterruptedSaves();
            ExpectTheOldGameWhole(tables, oldGame);
        }
    }
}

// A save folder that refuses every write from one of the moves on, as one remounted read-only
// part-way: renames, deletes, links and new files alike. While the fault lasts no load takes either
// game; once it has passed, the next start puts the old game back whole, also when that start is
// killed before any of its steps and another start follows.
TEST_F(SlotFaults, ADiskThatRefusesEveryWriteFromAMoveOnLeavesTheOldGame) {
    for (const OldGame kind : {OldGame::WithSums, OldGame::EarlierVersion}) {
        const Files oldGame = SaveOldGame(tables, kind);
        CountSave(oldGame);
        for (size_t k = 0; k < moves.size(); ++k) {
            SCOPED_TRACE("old game " + std::to_string(int(kind)) +
                         ", every write refused from the move onto " + At(moves[k]).to);
            const ff::Plan plan = Plan(ff::Fault::FailFrom, moves[k]);
            PutOld(oldGame);
            EXPECT_EQ(SaveUnder(plan), 0);
            EXPECT_EQ(SaveFailureFile(), SlotName(moves[k]));
            {
                ff::Scoped faults(Plan(ff::Fault::FailFrom, 1));
                FinishInterruptedSaves();
                EXPECT_EQ(tables.LoadGame(0), 0);
                EXPECT_EQ(tables.unreadFile.rfind(".\\Save\\", 0), 0u) << tables.unreadFile;
                EXPECT_EQ(TheScreenSettings->year, 210);
            }
            // The fault passes; the start that follows is killed before each of its steps: from the
            // first move, one part-way in a game without sums, and the sums moved last.
            const bool killed = kind == OldGame::WithSums ? k == 0 || k + 1 == moves.size() : k == 2;
            int kills = 0;
            for (int step = 1; killed; ++step) {
                SCOPED_TRACE("next start killed before step " + std::to_string(step));
                PutOld(oldGame);
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    ff::Arm(plan);
                    tables.SaveGame(0);
                    ff::Arm(Plan(ff::Fault::Kill, step));
                    FinishInterruptedSaves();
                    _exit(0);
                }
                const int status = ChildStatus(child);
                FinishInterruptedSaves();
                EXPECT_TRUE(SavedFiles(0) == oldGame);
                EXPECT_EQ(FolderNames("Save").size(), oldGame.size()) << "nothing staged or kept left";
                if (status != 128 + SIGKILL) break;
                ++kills;
            }
            // At least one kill before each kept file goes back or goes.
            if (killed) EXPECT_GE(kills, 12);
            PutOld(oldGame);
            EXPECT_EQ(SaveUnder(plan), 0);
            FinishInterruptedSaves();
            ExpectTheOldGameWhole(tables, oldGame);
        }
    }
}

// A move fails: the first, one part-way, or the sums moved last. Killed before each step that
// follows (the putting back), the next start gives the old game whole.
TEST_F(SlotFaults, AKillWhileTheOldGameIsPutBackLeavesItWholeAtTheNextStart) {
    for (const OldGame kind : {OldGame::WithSums, OldGame::EarlierVersion}) {
        const Files oldGame = SaveOldGame(tables, kind);
        CountSave(oldGame);
        for (const size_t move : {size_t(0), size_t(2), moves.size() - 1}) {
            int kills = 0;
            for (int step = 1;; ++step) {
                SCOPED_TRACE("old game " + std::to_string(int(kind)) + ", the move onto " +
                             At(moves[move]).to + " fails, killed before step " + std::to_string(step) +
                             " after");
                PutOld(oldGame);
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    FailMoveThen(move, Plan(ff::Fault::Kill, step));
                    tables.SaveGame(0);
                    _exit(0);
                }
                const int status = ChildStatus(child);
                FinishInterruptedSaves();
                EXPECT_TRUE(SavedFiles(0) == oldGame);
                EXPECT_EQ(FolderNames("Save").size(), oldGame.size()) << "nothing staged or kept left";
                if (status != 128 + SIGKILL) break;
                ++kills;
            }
            // At least one kill before each kept file goes back or goes.
            EXPECT_GE(kills, 12);
            ExpectTheOldGameWhole(tables, oldGame);
        }
    }
}

// Each step of the save before its first move failing once: a staged file, its label or its sums
// that cannot be written names the slot's own file, never the folder it is written in; a step of the
// set's own names the set's name that failed. Told as failed, the slot keeps the old game; told as
// made (a kept copy taken by copying where a second name failed), it has the new one.
TEST_F(SlotFaults, AFailingStagedWriteNamesTheSlotsOwnFile) {
    const Files oldGame = SaveOldGame(tables, OldGame::WithSums);
    CountSave(oldGame);
    int failedSaves = 0, namedStagedFiles = 0;
    for (int step = 1; step < moves.front(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + " fails: " + ff::CallName(At(step).call) + " " +
                     At(step).path + " " + At(step).to);
        PutOld(oldGame);
        fs::remove("Error.lst");
        if (SaveUnder(Plan(ff::Fault::FailOne, step)) == 1) {
            ExpectTheNewGame();
            continue;
        }
        ++failedSaves;
        const std::string named = SaveFailureFile();
        const fs::path to = At(step).to;
        if (At(step).call == ff::Call::Rename && to.parent_path().filename() == ".dynasty1.new-files") {
            ++namedStagedFiles;
            EXPECT_EQ(named, ".\\Save\\" + to.filename().string());
        } else {
            EXPECT_TRUE(named.rfind(".\\Save\\dynasty1.", 0) == 0 ||
                        named.rfind(".\\Save\\.dynasty1.", 0) == 0 || named == ".\\Save")
                << named;
        }
        EXPECT_NE(ReadText("Error.lst").find(named + ",cannot be written"), std::string::npos);
        ExpectTheOldGameWhole(tables, oldGame);
    }
    // Each file of the set, its label and its sums.
    EXPECT_EQ(namedStagedFiles, int(newGame.size()));
    EXPECT_GT(failedSaves, namedStagedFiles);
}

// A second fault between a failed save and the next start.
enum class SecondFault { SumsLost, FolderWhereTheSumsGo, ScratchLost };

// A save told as failed on a disk that refused every write from one of its moves on, so that the old
// game could not be put back yet; then, before the next start, the slot's sums file is lost, a
// folder stands where it goes, or the save's scratch folder is lost. The next start puts the old
// game back whole all the same, the sums too; while the folder stands the slot is refused by its
// sums file.
TEST_F(SlotFaults, AFailedSaveLeavesTheOldGameThroughASecondFaultBeforeTheNextStart) {
    const Files oldGame = SaveOldGame(tables, OldGame::WithSums);
    CountSave(oldGame);
    // The first move, two part-way, and the sums moved last.
    for (const size_t move : {size_t(0), size_t(1), size_t(5), moves.size() - 1})
        for (const SecondFault fault :
             {SecondFault::SumsLost, SecondFault::FolderWhereTheSumsGo, SecondFault::ScratchLost}) {
            SCOPED_TRACE("every write refused from the move onto " + At(moves[move]).to + ", then fault " +
                         std::to_string(int(fault)));
            PutOld(oldGame);
            EXPECT_EQ(SaveUnder(Plan(ff::Fault::FailFrom, moves[move])), 0);
            ASSERT_TRUE(fs::exists("Save/.dynasty1.journal"));
            if (fault == SecondFault::ScratchLost) {
                fs::remove_all("Save/.dynasty1.new-files");
            } else {
                fs::remove("Save/dynasty1.sum");
                if (fault == SecondFault::FolderWhereTheSumsGo)
                    fs::create_directories("Save/dynasty1.sum/in-the-way");
            }
            FinishInterruptedSaves();
            if (fault == SecondFault::FolderWhereTheSumsGo) {
                EXPECT_EQ(tables.LoadGame(0), 0);
                EXPECT_EQ(tables.unreadFile, ".\\Save\\dynasty1.sum");
                EXPECT_EQ(TheScreenSettings->year, 210);
                fs::remove_all("Save/dynasty1.sum");
                FinishInterruptedSaves();
            }
            ExpectTheOldGameWhole(tables, oldGame);
        }
}

// A save fails at a move and its old game is put back, but the clean-up cannot delete what the save
// kept or staged (files held by another program for a while): once, twice, or through the next start
// and load. The slot is never refused for what the clean-up left: its old game loads, also while
// the files are held, and once they are not its next save is made.
TEST_F(SlotFaults, ACleanUpThatCannotDeleteNeitherRefusesTheSlotNorBlocksItsNextSave) {
    struct Case {
        OldGame kind;
        size_t move;
        ff::Fault fault;
        bool heldThroughTheNextStart;
    };
    const Case cases[] = {
        {OldGame::WithSums, 2, ff::Fault::FailOne, false},
        {OldGame::WithSums, 2, ff::Fault::FailTwo, false},
        {OldGame::WithSums, 0, ff::Fault::FailTwo, false},
        {OldGame::EarlierVersion, 2, ff::Fault::FailTwo, false},
        {OldGame::WithSums, 2, ff::Fault::FailFrom, true},
    };
    for (const Case& c : cases) {
        const Files oldGame = SaveOldGame(tables, c.kind);
        CountSave(oldGame);
        SCOPED_TRACE("old game " + std::to_string(int(c.kind)) + ", the move onto " + At(moves[c.move]).to +
                     " fails, deletes refused: " + ff::FormatPlan(Plan(c.fault, 1, 2)));
        const ff::Plan refused = Plan(c.fault, 1, 2, ff::Call::Unlink);
        FailMoveThen(c.move, refused);
        EXPECT_EQ(tables.SaveGame(0), 0);
        platform::SetReplaceRenameHook(nullptr);
        EXPECT_TRUE(SavedFiles(0) == oldGame);
        EXPECT_FALSE(platform::ReplaceSetWaiting("Save", "dynasty1"));
        if (c.heldThroughTheNextStart) {
            FinishInterruptedSaves();
            ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
            EXPECT_EQ(TheScreenSettings->year, 200);
            TheScreenSettings->year = 210;
        }
        ff::Disarm();
        FinishInterruptedSaves();
        ExpectTheOldGameWhole(tables, oldGame);
        // The next save is made.
        ASSERT_EQ(tables.SaveGame(0), 1) << SaveFailureFile();
        TheScreenSettings->year = 220;
        ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
        EXPECT_EQ(TheScreenSettings->year, 210);
        EXPECT_EQ(FolderNames("Save").size(), oldGame.size() + (c.kind == OldGame::EarlierVersion ? 2 : 0));
    }
}

// The sums file moved in and reported failed, then a disk that refuses every step: the save is told
// as failed, and the game the slot keeps is the old one, put back at the next start. The set's commit
// done and reported failed (alone, or followed by a disk refusing every step) is told as made, and
// the slot keeps the new game.
TEST_F(SlotFaults, WhatTheSaveTellsIsTheGameTheSlotKeeps) {
    const Files oldGame = SaveOldGame(tables, OldGame::WithSums);
    CountSave(oldGame);
    const int sums = moves.back(), commit = CommitStep();
    ASSERT_GT(commit, sums);
    struct Case {
        const char* label;
        ff::Plan plan;
        bool made;
    };
    const Case cases[] = {
        {"the sums moved in and told failed", Plan(ff::Fault::Lie, sums), false},
        {"the sums moved in and told failed, then every step", Plan(ff::Fault::Lie, sums, sums + 1), false},
        {"the commit done and told failed", Plan(ff::Fault::Lie, commit), true},
        {"the commit done and told failed, then every step", Plan(ff::Fault::Lie, commit, commit + 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PutOld(oldGame);
        EXPECT_EQ(SaveUnder(c.plan), c.made ? 1 : 0);
        FinishInterruptedSaves();
        if (c.made)
            ExpectTheNewGame();
        else
            ExpectTheOldGameWhole(tables, oldGame);
    }
}

// Something in the place of one of the save's own names (left by a sync tool, a crash tool or a
// person; those of earlier versions too): it goes and the save is made, with nothing left. Where it
// cannot go, the save fails naming it and the old game stays. A folder where the slot's sums go is
// named, and the next save after it went is made. A folder at the journal's name is no journal the
// save wrote and may hold what the player keeps: it stays, and the save fails naming it.
TEST_F(SlotFaults, SomethingAtOneOfTheSavesOwnNamesGoesOrIsNamed) {
    const Files oldGame = SaveOldGame(tables, OldGame::WithSums);
    CountSave(oldGame);
    struct Case {
        const char* at;
        bool folder;
        const char* named; // the name the save fails by where it cannot go; none for earlier versions'
    };
    const Case cases[] = {
        {".dynasty1.new-files", false, ".\\Save\\.dynasty1.new-files"},
        {".dynasty1.new-files/dynasty1.sum", true, ".\\Save\\.dynasty1.new-files"},
        {".dynasty1.old-files", false, ".\\Save\\.dynasty1.old-files"},
        {".dynasty1.old-files/dynasty1.age", true, ".\\Save\\.dynasty1.old-files"},
        {"~slot0", false, nullptr},
        {"~old0", false, nullptr},
        {"~slot0/dynasty1.sum", true, nullptr},
        {"~old0/~absent", true, nullptr},
        {"~old0/~undo", true, nullptr},
    };
    auto plant = [](const Case& c) {
        const fs::path at = fs::path("Save") / c.at;
        if (c.folder)
            PutFiles(at / "inner", {{"file", "left there"}});
        else
            PutFiles(at.parent_path(), {{at.filename().string(), "left there"}});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        PutOld(oldGame);
        plant(c);
        ASSERT_EQ(tables.SaveGame(0), 1) << SaveFailureFile();
        ExpectTheNewGame();
        if (!c.named) continue;

        PutOld(oldGame);
        plant(c);
        fs::remove("Error.lst");
        ff::Plan stuck = Plan(ff::Fault::FailFrom, 1);
        stuck.under = fs::absolute(fs::path("Save") / c.at).string();
        EXPECT_EQ(SaveUnder(stuck), 0);
        EXPECT_EQ(SaveFailureFile(), c.named);
        EXPECT_NE(ReadText("Error.lst").find(std::string(c.named) + ",cannot be written"), std::string::npos);
        fs::remove_all(fs::path("Save") / c.at);
        FinishInterruptedSaves();
        ExpectTheOldGameWhole(tables, oldGame);
    }

    PutOld(oldGame);
    PutFiles("Save/.dynasty1.journal/inner", {{"file", "left there"}});
    EXPECT_EQ(tables.SaveGame(0), 0);
    EXPECT_EQ(SaveFailureFile(), ".\\Save\\.dynasty1.journal");
    EXPECT_EQ(ReadText("Save/.dynasty1.journal/inner/file"), "left there");
    fs::remove_all("Save/.dynasty1.journal");
    FinishInterruptedSaves();
    ExpectTheOldGameWhole(tables, oldGame);
    ASSERT_EQ(tables.SaveGame(0), 1) << SaveFailureFile();
    ExpectTheNewGame();

    PutOld(oldGame);
    fs::remove("Save/dynasty1.sum");
    fs::create_directories("Save/dynasty1.sum/in-the-way");
    EXPECT_EQ(tables.SaveGame(0), 0);
    EXPECT_EQ(SaveFailureFile(), ".\\Save\\dynasty1.sum");
    EXPECT_EQ(tables.LoadGame(0), 0);
    EXPECT_EQ(tables.unreadFile, ".\\Save\\dynasty1.sum");
    fs::remove_all("Save/dynasty1.sum");
    ASSERT_EQ(tables.SaveGame(0), 1) << SaveFailureFile();
    ExpectTheNewGame();
}

// Slot 0's save failed and its old game waits to be put back where a folder stands in the place of a
// file it had moved in: that slot alone is refused, by that file, for a load and a save; slot 1 is
// saved and loaded as ever. Once the folder goes, the next start puts slot 0's old game back.
TEST_F(SlotFaults, ASlotWaitingForItsOldGameIsRefusedByNameAndNoOtherIs) {
    const Files oldGame = SaveOldGame(tables, OldGame::WithSums);
    CountSave(oldGame);
    // The castle listing, the second move, is in; the third move fails and a folder then stands
    // where the listing goes.
    failingMove = 3;
    failingMoveFrom = At(moves[2]).path;
    platform::SetReplaceRenameHook([](int number) {
        if (number != failingMove) return;
        fs::remove(failingMoveFrom);
        fs::remove("Save/dynasty1.castle");
        fs::create_directories("Save/dynasty1.castle/in-the-way");
    });
    EXPECT_EQ(tables.SaveGame(0), 0);
    platform::SetReplaceRenameHook(nullptr);
    EXPECT_TRUE(platform::ReplaceSetWaiting("Save", "dynasty1"));
    const SlotFault fault = CheckSaveSlot(0);
    EXPECT_EQ(fault.file, ".\\Save\\dynasty1.castle");
    EXPECT_TRUE(fault.unwritable);
    EXPECT_EQ(tables.LoadGame(0), 0);
    EXPECT_EQ(tables.unreadFile, ".\\Save\\dynasty1.castle");
    EXPECT_EQ(tables.SaveGame(0), 0);
    EXPECT_EQ(SaveFailureFile(), ".\\Save\\dynasty1.castle");
    TheScreenSettings->year = 230;
    ASSERT_EQ(tables.SaveGame(1), 1) << SaveFailureFile();
    TheScreenSettings->year = 240;
    ASSERT_EQ(tables.LoadGame(1), 1) << tables.unreadFile;
    EXPECT_EQ(TheScreenSettings->year, 230);
    TheScreenSettings->year = 210;
    fs::remove_all("Save/dynasty1.castle");
    FinishInterruptedSaves();
    for (const auto& e : fs::directory_iterator("Save"))
        if (e.path().filename().string().rfind("dynasty2.", 0) == 0) fs::remove(e.path());
    ExpectTheOldGameWhole(tables, oldGame);

    // A journal that cannot be read beside the slot's old game: the sums vouch for every file, so
    // the game loads; with a file the sums do not vouch for, the load is refused by it. A save
    // replaces the journal.
    PutOld(oldGame);
    PutFiles("Save", {{".dynasty1.journal", "not a journal"}});
    ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
    EXPECT_EQ(TheScreenSettings->year, 200);
    TheScreenSettings->year = 210;
    PutFiles("Save", {{"dynasty1.spr", "changed"}});
    EXPECT_EQ(tables.LoadGame(0), 0);
    EXPECT_EQ(tables.unreadFile, ".\\Save\\dynasty1.spr");
    EXPECT_FALSE(CheckSaveSlot(0).unwritable);
    ASSERT_EQ(tables.SaveGame(0), 1) << SaveFailureFile();
    ExpectTheNewGame();
}

// A staged file the disk damaged after its sums were made is never put in place: the save fails by
// that file's slot name, and the slot keeps its old game with nothing of the save left.
TEST_F(SlotFaults, AStagedFileDamagedAfterItsSumsIsNeverPutInPlace) {
    const Files oldGame = SaveOldGame(tables, OldGame::WithSums);
    {
        SlotSaveSet set(0);
        ASSERT_FALSE(set.StagedMainFile().empty()) << set.Failed();
        TheGameController->freshStage = 0;
        TheScreenSettings->mapKeptOutside = 0;
        ASSERT_EQ(tables.SaveStage(set.StagedMainFile().c_str()), 1);
        TheGameController->freshStage = 1;
        ASSERT_TRUE(set.TakeFiles()) << set.Failed();
        std::ofstream("Save/.dynasty1.new-files/dynasty1.spr", std::ios::binary | std::ios::trunc) << "cut";
        EXPECT_FALSE(set.Commit());
        EXPECT_EQ(set.Failed(), ".\\Save\\dynasty1.spr");
    }
    ExpectTheOldGameWhole(tables, oldGame);
}

} // namespace
