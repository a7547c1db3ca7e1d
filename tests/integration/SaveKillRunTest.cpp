// A save killed at each rename of its slot's files: the next run of the game loads the slot's old
// game whole, never a mixture of the two; a save that got past its last rename, the new one.
#include "support/DemoCopy.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace ff = testsupport::filefaults;

const std::string Game = std::string(KARDOL_BINARY_DIR) + "/Kardol";

std::string ReadAll(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct GameRun {
    bool killed = false;
    int exitCode = -1;
    std::string out, err;
};

// One run of the game in the game folder, under the file fault plan when one is given; the shell
// reports a killed game as 128 + the signal.
GameRun Play(const fs::path& root, const std::string& env, const ff::Plan* plan = nullptr) {
    const fs::path run = root / "run";
    fs::create_directories(run);
    const std::string faults = plan ? ff::PreloadedUnder(*plan, run / "steps.log") : std::string();
    const std::string command = "cd " + (root / "game").string() + " && XDG_RUNTIME_DIR=" + run.string() +
                                " KARDOL_REGISTRY=" + (run / "registry.ini").string() +
                                " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=7 " +
                                env + " timeout 600 " + faults + Game + " > " + (run / "out.txt").string() +
                                " 2> " + (run / "err.txt").string();
    const int status = std::system(command.c_str());
    GameRun r;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.killed = code == 128 + SIGKILL;
    r.exitCode = code;
    r.out = ReadAll(run / "out.txt");
    r.err = ReadAll(run / "err.txt");
    return r;
}

std::string Digest(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("world digest: ([0-9a-f]+)")) ? m[1].str() : std::string();
}

void CopySave(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// Nothing of a save's own is left in the save folder: no hidden scratch, keep or journal of the
// set, no folder of an earlier version's save, no temporary file.
bool NothingLeft(const fs::path& save) {
    for (const auto& e : fs::directory_iterator(save)) {
        const std::string leaf = e.path().filename().string();
        if (leaf[0] == '.' || leaf[0] == '~' || leaf.find(".tmp-") != std::string::npos) {
            ADD_FAILURE() << "left: " << leaf;
            return false;
        }
    }
    return true;
}

struct Loaded {
    std::string census, digest;
};

// Loads slot 0 and plays it a little: what the slot held, by its census and the world it plays.
Loaded Load(const fs::path& root) {
    const fs::path census = root / "loaded.txt";
    fs::remove(census);
    const GameRun r = Play(root, "KARDOL_LOAD=0 KARDOL_FRAMES=120 KARDOL_CENSUS=" + census.string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return {ReadAll(census), Digest(r.out)};
}

TEST(SaveKillRun, AKillAtEachRenameLeavesTheOldGameOrTheNewOneWhole) {
    testsupport::TempFolder folder(testsupport::TempFolder::Stay);
    const fs::path root = folder.path();
    ASSERT_TRUE(testsupport::CopyDemoFolder(root / "game"));
    const fs::path save = root / "game" / "Save";

    // The old game, saved early in the battle, and the new one, saved later over it.
    const GameRun oldSave = Play(root, "KARDOL_SAVE_AT=600:0 KARDOL_CENSUS=" + (root / "old.txt").string());
    ASSERT_EQ(oldSave.exitCode, 0) << oldSave.err;
    CopySave(save, root / "old-save");
    const GameRun newSave = Play(root, "KARDOL_SAVE_AT=1500:0 KARDOL_CENSUS=" + (root / "new.txt").string());
    ASSERT_EQ(newSave.exitCode, 0) << newSave.err;
    CopySave(save, root / "new-save");
    const std::string oldCensus = ReadAll(root / "old.txt"), newCensus = ReadAll(root / "new.txt");
    ASSERT_NE(oldCensus, newCensus);

    CopySave(root / "old-save", save);
    const Loaded oldGame = Load(root);
    CopySave(root / "new-save", save);
    const Loaded newGame = Load(root);
    ASSERT_EQ(oldGame.census, oldCensus);
    ASSERT_EQ(newGame.census, newCensus);
    ASSERT_FALSE(oldGame.digest.empty());
    ASSERT_NE(oldGame.digest, newGame.digest);

    int kills = 0;
    for (int rename = 1; rename <= 40; ++rename) {
        SCOPED_TRACE("killed before rename " + std::to_string(rename));
        CopySave(root / "old-save", save);
        const GameRun killed =
            Play(root, "KARDOL_SAVE_AT=1500:0 KARDOL_SAVE_KILL_AT=" + std::to_string(rename));
        if (!killed.killed) {
            // The save had fewer renames: it ran to its end and its game is the slot's.
            EXPECT_EQ(killed.exitCode, 0) << killed.err;
            const Loaded made = Load(root);
            EXPECT_EQ(made.census, newCensus);
            EXPECT_EQ(made.digest, newGame.digest);
            break;
        }
        ++kills;
        const Loaded got = Load(root);
        // Until the sums file, renamed last, is in, the save was not made: the old game comes back.
        EXPECT_EQ(got.census, oldCensus);
        EXPECT_EQ(got.digest, oldGame.digest);
        EXPECT_TRUE(NothingLeft(save));
    }
    // Every file of the set and its sums file: twelve and more renames.
    EXPECT_GE(kills, 13);

    // An earlier version's save killed before its sums were written leaves the old game: the staged
    // files are thrown away at the next load.
    CopySave(root / "old-save", save);
    fs::create_directories(save / "~slot0");
    fs::copy(root / "new-save" / "dynasty1.age", save / "~slot0" / "dynasty1.age");
    fs::copy(root / "new-save" / "dynasty1.spr", save / "~slot0" / "dynasty1.spr");
    const Loaded unfinished = Load(root);
    EXPECT_EQ(unfinished.census, oldCensus);
    EXPECT_EQ(unfinished.digest, oldGame.digest);
    EXPECT_FALSE(fs::exists(save / "~slot0"));
}

// A staged set with its sums, left by an earlier version, that the disk damaged before any file
// moved is thrown away at the next start. That start killed at a file of the discard, the start
// after it still finds the slot's old game whole: a staged set is never moved in by a start. The
// kill comes from the file fault plan preloaded into the game, just before its n-th delete in the
// save folder.
TEST(SaveKillRun, AKillWhileADamagedStagedSetIsThrownAwayLeavesTheOldGame) {
    testsupport::TempFolder folder(testsupport::TempFolder::Stay);
    const fs::path root = folder.path();
    ASSERT_TRUE(testsupport::CopyDemoFolder(root / "game"));
    const fs::path save = root / "game" / "Save";
    ASSERT_EQ(Play(root, "KARDOL_SAVE_AT=600:0 KARDOL_CENSUS=" + (root / "old.txt").string()).exitCode, 0);
    CopySave(save, root / "old-save");
    ASSERT_EQ(Play(root, "KARDOL_SAVE_AT=1500:0").exitCode, 0);
    CopySave(save, root / "new-save");
    const std::string oldCensus = ReadAll(root / "old.txt");

    for (const int kill : {1, 2, 3, 9}) {
        SCOPED_TRACE("the start killed before the discard's delete " + std::to_string(kill));
        CopySave(root / "old-save", save);
        fs::copy(root / "new-save", save / "~slot0");
        fs::resize_file(save / "~slot0" / "dynasty1.spr",
                        fs::file_size(save / "~slot0" / "dynasty1.spr") - 4);
        ff::Plan plan;
        plan.fault = ff::Fault::Kill;
        plan.step = kill;
        plan.call = ff::Call::Unlink;
        plan.under = save.string();
        const GameRun killed = Play(root, "KARDOL_FRAMES=1", &plan);
        ASSERT_TRUE(killed.killed) << killed.exitCode << killed.err;
        ASSERT_TRUE(fs::exists(save / "~slot0"));
        const Loaded got = Load(root);
        EXPECT_EQ(got.census, oldCensus);
        EXPECT_TRUE(NothingLeft(save));
    }
}

// The game started after a save was killed mid-rename, before any slot is saved, loaded or listed:
// the slot's old game is already back, file for file, and the staging and keep folders are gone.
TEST(SaveKillRun, TheNextStartPutsTheOldGameBackAfterASaveKilledBetweenItsRenames) {
    testsupport::TempFolder folder(testsupport::TempFolder::Stay);
    const fs::path root = folder.path();
    ASSERT_TRUE(testsupport::CopyDemoFolder(root / "game"));
    const fs::path save = root / "game" / "Save";
    ASSERT_EQ(Play(root, "KARDOL_SAVE_AT=600:0").exitCode, 0);
    // What the slot will hold: the old game's files.
    std::map<std::string, std::string> expected;
    for (const auto& entry : fs::directory_iterator(save))
        if (entry.is_regular_file()) expected[entry.path().filename().string()] = ReadAll(entry.path());
    const GameRun killed = Play(root, "KARDOL_SAVE_AT=1500:0 KARDOL_SAVE_KILL_AT=5");
    ASSERT_TRUE(killed.killed) << killed.err;
    ASSERT_TRUE(fs::exists(save / ".dynasty1.journal"));
    int movedIn = 0;
    for (const auto& [leaf, bytes] : expected)
        movedIn += ReadAll(save / leaf) != bytes;
    ASSERT_GE(movedIn, 1) << "files of the new game were moved in";

    const GameRun started = Play(root, "KARDOL_FRAMES=1");
    ASSERT_EQ(started.exitCode, 0) << started.err;
    EXPECT_TRUE(NothingLeft(save));
    for (const auto& [leaf, bytes] : expected) {
        SCOPED_TRACE(leaf);
        ASSERT_TRUE(fs::exists(save / leaf));
        EXPECT_TRUE(ReadAll(save / leaf) == bytes);
    }
    for (const auto& entry : fs::directory_iterator(save))
        EXPECT_TRUE(expected.count(entry.path().filename().string())) << entry.path();
}

// A folder stands where a file of the slot goes, the second of the set to be moved in: the save
// fails before any file moves. Saved by the autoplay, the run ends with a failure that names the
// file; saved with Ctrl+S in the battle, a message names it. Either way the slot's old game loads,
// whole.
TEST(SaveKillRun, ASaveWhoseRenameFailsPartWayIsToldAndTheOldGameStays) {
    testsupport::TempFolder folder(testsupport::TempFolder::Stay);
    const fs::path root = folder.path();
    ASSERT_TRUE(testsupport::CopyDemoFolder(root / "game"));
    const fs::path save = root / "game" / "Save";
    ASSERT_EQ(Play(root, "KARDOL_SAVE_AT=600:0 KARDOL_CENSUS=" + (root / "old.txt").string()).exitCode, 0);
    const std::string oldCensus = ReadAll(root / "old.txt");
    // The listing of the castles, which no load reads, is what the folder replaces.
    fs::remove(save / "dynasty1.castle");
    fs::create_directories(save / "dynasty1.castle" / "in-the-way");
    const std::string oldMain = ReadAll(save / "dynasty1.age");

    auto oldGameStays = [&] {
        EXPECT_TRUE(ReadAll(save / "dynasty1.age") == oldMain);
        EXPECT_TRUE(NothingLeft(save));
    };

    const GameRun autoplay = Play(root, "KARDOL_SAVE_AT=1500:0");
    EXPECT_EQ(autoplay.exitCode, 1) << autoplay.err;
    EXPECT_NE(autoplay.err.find("could not be written (.\\Save\\dynasty1.castle)"), std::string::npos)
        << autoplay.err;
    oldGameStays();
    const GameRun ctrlS =
        Play(root, "KARDOL_FRAMES=3000 KARDOL_INPUT=\"100:key ctrl+83;110:click 400,109;120:click 490,568\"");
    EXPECT_EQ(ctrlS.exitCode, 0) << ctrlS.err;
    EXPECT_NE(ctrlS.err.find("Could not write file .\\Save\\dynasty1.castle!"), std::string::npos)
        << ctrlS.err;
    oldGameStays();
    EXPECT_EQ(Load(root).census, oldCensus);
}

// The disk refuses the staged copy of a slot file: the save fails before any file moves. Saved by
// the autoplay or with Ctrl+S, the message and "Error.lst" name the slot's own file, which the
// player knows, not the folder the save writes it in; the old game stays.
TEST(SaveKillRun, AStagedFileThatCannotBeWrittenIsToldByTheSlotsOwnFile) {
    testsupport::TempFolder folder(testsupport::TempFolder::Stay);
    const fs::path root = folder.path();
    ASSERT_TRUE(testsupport::CopyDemoFolder(root / "game"));
    const fs::path save = root / "game" / "Save";
    ASSERT_EQ(Play(root, "KARDOL_SAVE_AT=600:0 KARDOL_CENSUS=" + (root / "old.txt").string()).exitCode, 0);
    const std::string oldCensus = ReadAll(root / "old.txt");
    const std::string oldMain = ReadAll(save / "dynasty1.age");
    const fs::path errors = root / "game" / "Error.lst";
    ff::Plan refused;
    refused.fault = ff::Fault::FailFrom;
    refused.step = 1;
    refused.call = ff::Call::Rename;
    refused.under = (save / ".dynasty1.new-files" / "dynasty1.spr").string();

    const GameRun autoplay = Play(root, "KARDOL_SAVE_AT=1500:0", &refused);
    EXPECT_EQ(autoplay.exitCode, 1) << autoplay.err;
    EXPECT_NE(autoplay.err.find("could not be written (.\\Save\\dynasty1.spr)"), std::string::npos)
        << autoplay.err;
    EXPECT_NE(ReadAll(errors).find(".\\Save\\dynasty1.spr,cannot be written"), std::string::npos);
    const GameRun ctrlS =
        Play(root, "KARDOL_FRAMES=3000 KARDOL_INPUT=\"100:key ctrl+83;110:click 400,109;120:click 490,568\"",
             &refused);
    EXPECT_EQ(ctrlS.exitCode, 0) << ctrlS.err;
    EXPECT_NE(ctrlS.err.find("Could not write file .\\Save\\dynasty1.spr!"), std::string::npos) << ctrlS.err;
    EXPECT_EQ(ReadAll(errors).find('~'), std::string::npos) << ReadAll(errors);
    EXPECT_EQ(ReadAll(errors).find("\\."), std::string::npos) << ReadAll(errors);
    EXPECT_TRUE(ReadAll(save / "dynasty1.age") == oldMain);
    EXPECT_TRUE(NothingLeft(save));
    EXPECT_EQ(Load(root).census, oldCensus);
}

} // namespace
