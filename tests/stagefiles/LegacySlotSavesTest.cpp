// Saves that earlier versions of the game left part-way in a slot, as they left them: the staged set
// in "Save/~slot0", the slot files it replaced kept in "Save/~old0" with the list "~absent" of the
// files the slot lacked and the undo mark "~undo", the files moved over the slot in the order of
// their names with the sums file last. Each comes back as the old game or, where its sums had moved
// in, the new one, also through a second fault before the next start; the next save is made.
#include "stagefiles/LegacySlotSaves.h"
#include "stagefiles/SlotStaging.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"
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

// What an earlier version left, and what befell it before the next start.
struct Left {
    const char* label;
    OldGame kind;
    int moved;         // files of the new set moved over the slot, in the order of their names; all: made
    bool undo = false; // the save had marked its keep for putting the old game back
    // Second faults.
    bool stagingLost = false, slotSumsLost = false, absentLost = false, keptSumsLost = false,
         keepNotWhole = false;
    const char* folderAt = nullptr; // a folder where the old code kept a file of its own, or the slot's sums
    const char* fileAt = nullptr;   // a file where it kept a folder
};

enum class Comes { Old, New, RefusedBySums };

class LegacySlotSaves : public ::testing::Test {
protected:
    LegacySlotSaves() {
        TheGameController->gameScreen = new MapView;
        ff::SkipDiskWaits(true);
        TheScreenSettings->year = 200;
        EXPECT_EQ(tables.SaveGame(0), 1);
        withSums = SavedFiles(0);
        TheScreenSettings->year = 210;
        EXPECT_EQ(tables.SaveGame(0), 1);
        newGame = SavedFiles(0);
        earlier = withSums;
        earlier.erase("dynasty1.sum");
        earlier.erase("dynasty1.lbl");
    }

    // The slot as the earlier version left it.
    void Put(const Left& c) {
        const Files& old = c.kind == OldGame::WithSums ? withSums : earlier;
        fs::remove_all("Save");
        PutFiles("Save", old);
        Files keep = old;
        keep["~absent"] = c.kind == OldGame::WithSums ? "" : "dynasty1.lbl\ndynasty1.sum\n";
        if (c.undo) keep["~undo"] = "";
        if (c.keepNotWhole) {
            // Cut off while it kept the old files: the list, written last, and the later files
            // are not there.
            keep.erase("~absent");
            keep.erase("dynasty1.sum");
            keep.erase("dynasty1.x");
        }
        PutFiles("Save/~old0", keep);
        const int all = int(newGame.size());
        Files staged;
        int n = 0;
        for (const auto& [leaf, bytes] : newGame)
            if (leaf == "dynasty1.sum" ? c.moved < all : n++ >= c.moved)
                staged[leaf] = bytes;
            else
                PutFiles("Save", {{leaf, bytes}});
        // The staging folder goes once the sums have moved out of it.
        if (c.moved < all) PutFiles("Save/~slot0", staged);
        if (c.stagingLost) fs::remove_all("Save/~slot0");
        if (c.slotSumsLost) fs::remove("Save/dynasty1.sum");
        if (c.absentLost) fs::remove("Save/~old0/~absent");
        if (c.keptSumsLost) fs::remove("Save/~old0/dynasty1.sum");
        if (c.folderAt) {
            fs::remove_all(fs::path("Save") / c.folderAt);
            fs::create_directories(fs::path("Save") / c.folderAt / "in-the-way");
        }
        if (c.fileAt) {
            fs::remove_all(fs::path("Save") / c.fileAt);
            PutFiles("Save", {{c.fileAt, "in the way"}});
        }
    }

    ~LegacySlotSaves() override { ff::SkipDiskWaits(false); }

    MainWorld w;
    const ScreensRelease release;
    TemplateTables tables;
    Files withSums, newGame, earlier;
};

// The slot's old game back, or the new one, with nothing of the earlier version's left; or, where
// the old game's own sums vouch for a file the new set replaced and its kept copy was lost, the
// slot refused by that file's name. Either way the next save is made and loads.
TEST_F(LegacySlotSaves, EachStateAnEarlierVersionLeftComesBackWhole) {
    const int all = int(newGame.size());
    struct Case {
        Left left;
        Comes comes;
    };
    const Case cases[] = {
        // Cut off before the keep was whole, or with the keep whole before any move.
        {{"staged, keep not whole", OldGame::WithSums, 0, false, false, false, false, false, true},
         Comes::Old},
        {{"staged, keep whole", OldGame::WithSums, 0}, Comes::Old},
        // Cut off or failed during the moves, with or without the undo mark.
        {{"moved 1", OldGame::WithSums, 1}, Comes::Old},
        {{"moved 5", OldGame::WithSums, 5}, Comes::Old},
        {{"moved all but the sums", OldGame::WithSums, all - 1}, Comes::Old},
        {{"moved 5, marked", OldGame::WithSums, 5, true}, Comes::Old},
        {{"earlier slot, moved 5", OldGame::EarlierVersion, 5}, Comes::Old},
        {{"earlier slot, moved 10, its label in", OldGame::EarlierVersion, 10}, Comes::Old},
        // Made, cut off in the clean-up.
        {{"made", OldGame::WithSums, all}, Comes::New},
        {{"made, keep's list gone", OldGame::WithSums, all, false, false, false, true}, Comes::New},
        {{"earlier slot, made", OldGame::EarlierVersion, all}, Comes::New},
        {{"earlier slot, made, keep's list gone", OldGame::EarlierVersion, all, false, false, false, true},
         Comes::New},
        // A second fault: one loss.
        {{"moved 5, staging lost", OldGame::WithSums, 5, false, true}, Comes::Old},
        {{"moved 5, slot's sums lost", OldGame::WithSums, 5, false, false, true}, Comes::Old},
        {{"moved 5, marked, keep's list lost", OldGame::WithSums, 5, true, false, false, true}, Comes::Old},
        {{"moved 5, keep's list lost", OldGame::WithSums, 5, false, false, false, true}, Comes::Old},
        {{"earlier slot, moved 5, keep's list lost", OldGame::EarlierVersion, 5, false, false, false, true},
         Comes::Old},
        {{"earlier slot, moved 10, keep's list lost", OldGame::EarlierVersion, 10, false, false, false, true},
         Comes::Old},
        // Two losses: the staging and the slot's sums, or the staging and the keep's list.
        {{"moved 4, staging and slot's sums lost", OldGame::WithSums, 4, false, true, true}, Comes::Old},
        {{"moved 2, staging and slot's sums lost", OldGame::WithSums, 2, false, true, true}, Comes::Old},
        {{"made, staging and slot's sums lost", OldGame::WithSums, all, false, true, true}, Comes::Old},
        {{"moved 4, staging and keep's list lost", OldGame::WithSums, 4, false, true, false, true},
         Comes::Old},
        {{"earlier slot, moved 4, staging and keep's list lost", OldGame::EarlierVersion, 4, false, true,
          false, true},
         Comes::Old},
        // The old game's own sums lost from the keep as well as the staging: the slot's sums, the
        // old ones, refuse the files the new set had moved in.
        {{"moved 5, staging and kept sums lost", OldGame::WithSums, 5, false, true, false, false, true},
         Comes::RefusedBySums},
        // Something in the place of a name the earlier version kept its own files or folders at.
        {{"moved 5, a folder for the keep's list", OldGame::WithSums, 5, true, false, false, false, false,
          false, "~old0/~absent"},
         Comes::Old},
        {{"moved 5, a folder for the undo mark", OldGame::WithSums, 5, false, false, false, false, false,
          false, "~old0/~undo"},
         Comes::Old},
        {{"staged, a folder for the staged sums", OldGame::WithSums, 0, false, false, false, false, false,
          false, "~slot0/dynasty1.sum"},
         Comes::Old},
        {{"moved 5, a file for the staging folder", OldGame::WithSums, 5, false, false, false, false, false,
          false, nullptr, "~slot0"},
         Comes::Old},
        {{"a file for the keep", OldGame::WithSums, 0, false, false, false, false, false, false, nullptr,
          "~old0"},
         Comes::Old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left.label);
        Put(c.left);
        // The next start.
        FinishInterruptedSaves();
        if (c.comes == Comes::RefusedBySums) {
            EXPECT_EQ(tables.LoadGame(0), 0);
            EXPECT_EQ(tables.unreadFile.rfind(".\\Save\\dynasty1.", 0), 0u) << tables.unreadFile;
            EXPECT_EQ(TheScreenSettings->year, 210);
        } else {
            const Files& expected = c.comes == Comes::New              ? newGame
                                    : c.left.kind == OldGame::WithSums ? withSums
                                                                       : earlier;
            EXPECT_TRUE(SavedFiles(0) == expected);
            EXPECT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
            EXPECT_EQ(TheScreenSettings->year, c.comes == Comes::New ? 210 : 200);
            TheScreenSettings->year = 210;
        }
        EXPECT_FALSE(fs::exists("Save/~slot0"));
        EXPECT_FALSE(fs::exists("Save/~old0"));
        // The next save is made over it, and loads.
        TheScreenSettings->year = 220;
        ASSERT_EQ(tables.SaveGame(0), 1) << SaveFailureFile();
        TheScreenSettings->year = 230;
        ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
        EXPECT_EQ(TheScreenSettings->year, 220);
        TheScreenSettings->year = 210;
        EXPECT_EQ(FolderNames("Save").size(), newGame.size()) << "nothing staged or kept left";
    }
}

// A folder where the slot's sums go, after a save cut off during its moves: the slot is refused by
// its sums file while the folder stands, and the old game comes back once it is gone.
TEST_F(LegacySlotSaves, AFolderWhereTheSlotsSumsGoIsNamedUntilItGoes) {
    Put({"moved 5, a folder for the slot's sums", OldGame::WithSums, 5, false, false, false, false, false,
         false, "dynasty1.sum"});
    FinishInterruptedSaves();
    EXPECT_EQ(tables.LoadGame(0), 0);
    EXPECT_EQ(tables.unreadFile, ".\\Save\\dynasty1.sum");
    EXPECT_EQ(tables.SaveGame(0), 0);
    EXPECT_EQ(SaveFailureFile(), ".\\Save\\dynasty1.sum");
    EXPECT_TRUE(fs::exists("Save/~old0/dynasty1.sum")) << "the old game's sums are kept";
    fs::remove_all("Save/dynasty1.sum");
    FinishInterruptedSaves();
    ExpectTheOldGameWhole(tables, withSums);
}

// A save cut off part-way whose old game cannot be put back where a slot file cannot be replaced is
// refused for that, by the file it could not write, not as a damaged file of the slot.
TEST_F(LegacySlotSaves, AKeptFileThatCannotBePutBackIsNamed) {
    fs::remove_all("Save");
    PutFiles("Save", withSums);
    PutFiles("Save/~slot0", newGame);
    PutFiles("Save/~old0", {{"dynasty1.castle", withSums.at("dynasty1.castle")},
                            {"dynasty1.sum", withSums.at("dynasty1.sum")},
                            {"~absent", ""}});
    fs::remove("Save/dynasty1.castle");
    fs::create_directories("Save/dynasty1.castle/in-the-way");
    const SlotFault blocked = CheckSaveSlot(0);
    EXPECT_EQ(blocked.file, ".\\Save\\dynasty1.castle");
    EXPECT_TRUE(blocked.unwritable);
    EXPECT_TRUE(fs::exists("Save/~old0/dynasty1.castle"));
    EXPECT_NE(ReadText("Error.lst").find(".\\Save\\dynasty1.castle,cannot be written"), std::string::npos);
}

// What stands at the earlier version's names but is none of theirs: a keep that is a link out of the
// game folder is neither listed nor moved from (the link goes, what it leads to stays), and a keep
// list far larger than any they wrote is refused as damaged without being read; the slot is then
// refused by that list and its leftovers wait as they are.
TEST_F(LegacySlotSaves, AKeepThroughALinkOrAListTooLargeIsNotObeyed) {
    testsupport::TempFolder outside(testsupport::TempFolder::Stay);
    const fs::path out = outside.path() / "o";
    PutFiles(out,
             {{"dynasty1.age", "outside age"}, {"dynasty1.m", "outside map"}, {"dynasty1.sum", "outside"}});
    fs::remove_all("Save");
    PutFiles("Save", withSums);
    PutFiles("Save/~slot0", newGame);
    fs::create_directory_symlink(out, "Save/~old0");
    FinishInterruptedSaves();
    EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"dynasty1.age", "dynasty1.m", "dynasty1.sum"}));
    EXPECT_EQ(ReadText(out / "dynasty1.age"), "outside age");
    EXPECT_FALSE(fs::is_symlink("Save/~old0"));
    ExpectTheOldGameWhole(tables, withSums);

    Put({"moved 3", OldGame::WithSums, 3});
    fs::resize_file("Save/~old0/~absent", size_t(64) << 20);
    const Files left = SavedFiles(0);
    const StagedFault fault = FinishLegacySave(0);
    // The list itself is named: removing it is what the player can do.
    EXPECT_EQ(fault.file, ".\\Save\\~old0\\~absent");
    EXPECT_TRUE(fault.damaged);
    EXPECT_EQ(SavedFiles(0), left);
    EXPECT_EQ(fs::file_size("Save/~old0/~absent"), size_t(64) << 20);
    EXPECT_TRUE(fs::exists("Save/~slot0"));
}

// Those versions listed and kept only the slot's own files, by their endings and letter for letter:
// a player's file of the slot's name, listed or kept, is never taken out or written over; and the
// keep goes only once the old game put back is on the disk, else it waits for the next try.
TEST_F(LegacySlotSaves, AKeepSpeaksOnlyForTheSlotsOwnFilesAndGoesOnlyOnceTheyAreOnTheDisk) {
    Put({"moved 3, putting back", OldGame::WithSums, 3, true});
    PutFiles("Save", {{"dynasty1.txt", "player's notes"}, {"Dynasty1.age", "player's copy"}});
    PutFiles("Save/~old0", {{"~absent", "dynasty1.txt\nDynasty1.age\n"}, {"dynasty1.age.bak", "planted"}});
    PutFiles("Save", {{"dynasty1.age.bak", "player's backup"}});
    ff::Plan flush;
    flush.fault = ff::Fault::FailFrom;
    flush.step = 1;
    flush.call = ff::Call::Fsync;
    {
        ff::Scoped faults(flush);
        EXPECT_FALSE(FinishLegacySave(0).file.empty());
    }
    EXPECT_TRUE(fs::exists("Save/~old0"));
    EXPECT_TRUE(FinishLegacySave(0).file.empty());
    EXPECT_FALSE(fs::exists("Save/~old0"));
    EXPECT_EQ(ReadText("Save/dynasty1.txt"), "player's notes");
    EXPECT_EQ(ReadText("Save/Dynasty1.age"), "player's copy");
    EXPECT_EQ(ReadText("Save/dynasty1.age.bak"), "player's backup");
    for (const auto& [leaf, bytes] : withSums)
        EXPECT_EQ(ReadText(fs::path("Save") / leaf), bytes) << leaf;
}

// A staged set left before any file moved is thrown away: killed at each file of that discard, the
// next load still finds the old game.
TEST_F(LegacySlotSaves, AKillWhileAStagedSetIsThrownAwayLeavesTheOldGame) {
    auto cut = newGame;
    cut["dynasty1.spr"].resize(cut["dynasty1.spr"].size() / 2);
    int kills = 0;
    for (int killAtDelete = 1; killAtDelete <= int(cut.size()) + 1; ++killAtDelete) {
        SCOPED_TRACE(killAtDelete);
        fs::remove_all("Save");
        PutFiles("Save", withSums);
        PutFiles("Save/~slot0", cut);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ff::Plan plan;
            plan.fault = ff::Fault::Kill;
            plan.step = killAtDelete;
            plan.call = ff::Call::Unlink;
            plan.under = fs::absolute("Save").string();
            ff::Arm(plan);
            FinishInterruptedSave(0);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++kills;
        ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
        EXPECT_EQ(TheScreenSettings->year, 200);
        EXPECT_EQ(SavedFiles(0), withSums);
        EXPECT_FALSE(fs::exists("Save/~slot0"));
    }
    EXPECT_EQ(kills, int(cut.size()));
}

} // namespace
