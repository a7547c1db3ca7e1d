// Stage sets an earlier version of the editor left part-way, in its own folders ".\~stageset" and
// ".\~stagekeep" with the list "~set": each state it could be cut off in is put back by the next
// start, Open, Read data or Save, and a put-back the disk refuses holds only that stage.
#include "stagefiles/LegacyStageSave.h"
#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "records/TemplateTables.h"
#include "stagefiles/StageSetRecovery.h"
#include "stagefiles/WholeStageSave.h"
#include "support/FileFaults.h"
#include "support/FolderFiles.h"
#include "support/TempFolder.h"
#include "tests/stagefiles/MainStageFixture.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace fs = std::filesystem;
namespace ff = testsupport::filefaults;

namespace {

using Files = testsupport::FolderFiles;

constexpr auto Read = &testsupport::ReadBytes;

void Write(const fs::path& file, const std::string& bytes) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

constexpr auto Everything = &testsupport::EverythingHere;

// Every file of a folder outside the game folder, with its bytes.
Files Under(const fs::path& root) {
    Files files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[e.path().lexically_relative(root).generic_string()] = e.is_regular_file() ? Read(e.path()) : "";
    return files;
}

const char* const kKept[] = {"edit.stg", "edit.spr", "edit.m", "edit.castle"};

// The game folder before the earlier version's save: a stage set in the folder (or in "sub"), and
// another stage beside it.
void OldFolder(const std::string& folder) {
    for (const auto& e : fs::directory_iterator("."))
        fs::remove_all(e.path());
    for (const char* leaf : kKept)
        Write(fs::path(folder) / leaf, std::string("old ") + leaf);
    Write("two.stg", "another stage");
}

// The save cut off: `moved` of the staged files renamed over the set (".evt" is new to the set),
// the keep made with its list when `listed`.
void CutOff(const std::string& folder, const std::string& listFolder, int moved, bool kept, bool listed) {
    const std::vector<std::string> staged = {"edit.stg", "edit.evt", "edit.spr", "edit.m", "edit.castle"};
    for (const std::string& leaf : staged)
        Write(fs::path("~stageset") / leaf, "new " + leaf);
    if (!kept) return;
    fs::create_directory("~stagekeep");
    std::string list = listFolder + "\n";
    for (const std::string& leaf : staged) {
        const fs::path file = fs::path(folder) / leaf;
        if (fs::exists(file)) fs::create_hard_link(file, fs::path("~stagekeep") / leaf);
        list += (fs::exists(file) ? "+" : "-") + leaf + "\n";
    }
    if (listed) Write("~stagekeep/~set", list);
    for (int i = 0; i < moved; ++i)
        fs::rename(fs::path("~stageset") / staged[size_t(i)], fs::path(folder) / staged[size_t(i)]);
}

class LegacyStageSave : public ::testing::Test {
protected:
    void SetUp() override {
        ff::SkipDiskWaits(true);
        TheGameController->gameScreen = new MapView;
        TheGameController->freshStage = 1;
        TheScreenSettings->mapKeptOutside = 0;
    }
    void TearDown() override {
        ff::Disarm();
        ff::SkipDiskWaits(false);
        delete TheGameController->gameScreen;
        TheGameController->gameScreen = nullptr;
    }
    mainstagetest::MainWorld w;
    TemplateTables tables;
};

// Each state the earlier save could be cut off in, found by each reader: the old set's files come
// back, both folders go, and another stage is never touched. A file the list says the save added
// ("edit.evt") is never taken out once it stands in the folder (nothing shows the save wrote it):
// the list then waits, holding the stage and naming the file, until the stage maker removes it.
TEST_F(LegacyStageSave, EveryStateAnEarlierSaveWasCutOffInIsPutBack) {
    const struct {
        const char* name;
        const char* folder;     // where the set is
        const char* listFolder; // the list's first line
        int moved;
        bool kept, listed;
    } kStates[] = {
        {"staged only", ".", "", 0, false, false},
        {"the keep made, no list yet", ".", "", 0, true, false},
        {"the list written, nothing moved", ".", "", 0, true, true},
        {"two files and one new to the set moved in", ".", "", 3, true, true},
        {"every file moved in, the list not yet deleted", ".", "", 5, true, true},
        {"a set in a folder", "sub", "sub/", 2, true, true},
        {"a set in a folder named with a backslash", "sub", "sub\\", 4, true, true},
    };
    const struct {
        const char* name;
        std::function<bool(const char* path)> read;
    } kReaders[] = {
        {"the next start",
         [](const char*) { return FinishInterruptedStageSaves(), !fs::exists("~stagekeep/~set"); }},
        {"Open or Read data", [](const char* path) { return StageSetHeldBy(path).leftover.empty(); }},
    };
    for (const auto& state : kStates)
        for (const auto& reader : kReaders) {
            SCOPED_TRACE(std::string(state.name) + ", " + reader.name);
            OldFolder(state.folder);
            const Files before = Everything();
            CutOff(state.folder, state.listFolder, state.moved, state.kept, state.listed);
            const std::string path = (fs::path(state.folder) / "edit.stg").lexically_normal().string();
            // The staged files move in the order "edit.stg", "edit.evt", ...
            const bool added = state.listed && state.moved >= 2;
            EXPECT_EQ(reader.read(path.c_str()), !added);
            if (!added) {
                EXPECT_EQ(Everything(), before);
                continue;
            }
            const fs::path evt = fs::path(state.folder) / "edit.evt";
            for (const char* leaf : kKept)
                EXPECT_EQ(Read(fs::path(state.folder) / leaf), std::string("old ") + leaf);
            EXPECT_EQ(Read(evt), "new edit.evt");
            const StageSetHold hold = StageSetHeldBy(path.c_str());
            EXPECT_EQ(hold.leftover, "~stagekeep/~set");
            EXPECT_NE(hold.file.find("edit.evt"), std::string::npos) << hold.file;
            EXPECT_NE(StageSetHoldAdvice(hold).find("remove the list"), std::string::npos)
                << StageSetHoldAdvice(hold);
            // The way on: the list removed, the stage opens with the old files and the one left.
            fs::remove("~stagekeep/~set");
            EXPECT_TRUE(reader.read(path.c_str()));
            Files expected = before;
            expected[evt.lexically_normal().generic_string()] = "new edit.evt";
            EXPECT_EQ(Everything(), expected);
        }

    // A Save of the stage puts it back first, then saves it whole; no name of the earlier version
    // is written again. While the list holds the file it says it added, the stage is not saved.
    OldFolder(".");
    CutOff(".", "", 3, true, true);
    EXPECT_FALSE(SaveStageWhole(tables, "edit.stg"));
    fs::remove("~stagekeep/~set");
    EXPECT_TRUE(SaveStageWhole(tables, "edit.stg"));
    EXPECT_FALSE(fs::exists("~stagekeep"));
    EXPECT_FALSE(fs::exists("~stageset"));
    EXPECT_FALSE(fs::exists("edit.evt") && Read("edit.evt") == "new edit.evt");
    EXPECT_EQ(Read("two.stg"), "another stage");
}

// A list that a damaged disk or another tool left with names outside the set's folder: only plain
// names of the folder are put back.
TEST_F(LegacyStageSave, ADamagedListReachesNoFileOutsideTheSetsFolder) {
    OldFolder("sub");
    Write("top.stg", "a stage of the game folder");
    const Files before = Everything();
    Write("~stagekeep/edit.stg", "old edit.stg");
    Write("sub/edit.stg", "new edit.stg");
    Write("~stagekeep/top.stg", "not to be put anywhere");
    Write("~stagekeep/~set", "sub/\n+../top.stg\n+a/b\nnoise\n-..\n+edit.stg\n");
    FinishInterruptedStageSaves();
    EXPECT_EQ(Everything(), before);
}

// A list whose folder, or whose keep, a link leads out of the game folder, or one that is not a plain
// file of a bounded size: it is obeyed in nothing. Nothing outside is touched, nothing inside moves,
// the leftover waits as it is, and the stage beside it reads. A kept copy that is a link is never
// put in place: it goes with the keep.
TEST_F(LegacyStageSave, AForgedListIsObeyedInNothing) {
    testsupport::TempFolder outside(testsupport::TempFolder::Stay);
    const fs::path out = outside.path();
    const struct {
        const char* name;
        std::function<void()> plant;
        bool left = true; // the leftover waits as it is; else it goes, and only it
    } kForged[] = {
        {"the folder line a link out",
         [&] {
             fs::create_directory_symlink(out, "lnk");
             Write("~stagekeep/~set", "lnk/\n+c2\n-c1\n");
             Write("~stagekeep/c2", "the kept file");
         }},
        {"the folder line through a link in a folder",
         [&] {
             fs::create_directory("sub");
             fs::create_directory_symlink(out, "sub/lnk");
             Write("~stagekeep/~set", "sub/lnk/\n+c2\n-c1\n");
             Write("~stagekeep/c2", "the kept file");
         }},
        {"the folder line absolute",
         [&] {
             Write("~stagekeep/~set", out.string() + "/\n+c2\n-c1\n");
             Write("~stagekeep/c2", "the kept file");
         }},
        {"the folder line climbing out",
         [&] { Write("~stagekeep/~set", "../" + out.filename().string() + "/\n-c1\n"); }},
        {"the keep a link out",
         [&] {
             Write(out / "keep" / "~set", "\n+c2\n");
             Write(out / "keep" / "c2", "outside");
             fs::create_directory_symlink(out / "keep", "~stagekeep");
         }},
        {"a kept copy a link out",
         [&] {
             Write("~stagekeep/~set", "\n+c2\n");
             fs::create_directory("~stagekeep");
             fs::create_symlink(out / "c2", "~stagekeep/c2");
         },
         false},
        {"the list a link to a device",
         [&] {
             fs::create_directory("~stagekeep");
             fs::create_symlink("/dev/zero", "~stagekeep/~set");
         }},
        {"the list larger than any list",
         [&] {
             Write("~stagekeep/~set", "\n-edit.stg\n");
             fs::resize_file("~stagekeep/~set", (size_t(1) << 20) + 1);
         }},
        // Those versions listed one stage's files: game data, a save, two stages are no list of theirs.
        {"a game data file taken out",
         [&] {
             Write("edit.ini", "officer table");
             Write("~stagekeep/~set", "\n-edit.ini\n");
         }},
        {"a game data file put back",
         [&] {
             Write("~stagekeep/~set", "\n+edit.wz\n");
             Write("~stagekeep/edit.wz", "planted");
             Write("edit.wz", "game parameters");
         }},
        {"a save taken out",
         [&] {
             Write("Save/dynasty1.age", "player's game");
             Write("Save/dynasty1.sum", "player's sums");
             Write("~stagekeep/~set", "Save/\n-dynasty1.age\n-dynasty1.sum\n");
         }},
        {"forged-LG1 the game's own stage taken out",
         [&] {
             Write("stage05.stg", "the game's stage 5");
             Write("stage05.m", "the game's map 5");
             Write("~stagekeep/~set", "\n-stage05.stg\n-stage05.m\n");
         }},
        {"forged-LG2 a save's stage files taken out",
         [&] {
             Write("Save/dynasty1.m", "slot 1 map");
             Write("Save/dynasty1.spr", "slot 1 soldiers");
             Write("~stagekeep/~set", "Save/\n-dynasty1.m\n-dynasty1.spr\n");
         }},
        {"a save's stage files put back through the save folder in other letters",
         [&] {
             Write("Save/dynasty1.m", "slot 1 map");
             Write("~stagekeep/dynasty1.m", "planted");
             Write("~stagekeep/~set", "./sAVE\\\n+dynasty1.m\n");
         }},
        {"two stages", [&] { Write("~stagekeep/~set", "\n+edit.stg\n-two.stg\n"); }},
        {"a stage file in other letters taken out",
         [&] { Write("~stagekeep/~set", "\n-edit.stg\n-EDIT.spr\n"); }},
    };
    for (const auto& forged : kForged) {
        SCOPED_TRACE(forged.name);
        OldFolder(".");
        for (const auto& e : fs::directory_iterator(out))
            fs::remove_all(e.path());
        Write(out / "c1", "outside one");
        Write(out / "c2", "outside two");
        const Files old = Everything();
        forged.plant();
        const Files outsideBefore = Under(out);
        const Files before = Everything();
        FinishInterruptedStageSaves();
        EXPECT_TRUE(StageSetHeldBy("edit.stg").leftover.empty());
        EXPECT_EQ(Everything(), forged.left ? before : old);
        EXPECT_EQ(Under(out), outsideBefore);
    }
}

// A put-back whose folder cannot be flushed leaves the list for the next try, which finishes it.
// (One file moved in: a file the save added, moved in too, would hold the list by itself.)
TEST_F(LegacyStageSave, APutBackNotOnTheDiskWaitsForTheNextTry) {
    OldFolder(".");
    const Files before = Everything();
    CutOff(".", "", 1, true, true);
    ff::Plan flush;
    flush.fault = ff::Fault::FailFrom;
    flush.step = 1;
    flush.call = ff::Call::Fsync;
    {
        ff::Scoped faults(flush);
        EXPECT_FALSE(FinishLegacyStageSave());
        EXPECT_TRUE(fs::exists("~stagekeep/~set"));
    }
    EXPECT_TRUE(FinishLegacyStageSave());
    EXPECT_EQ(Everything(), before);
}

// A put-back the disk refuses (every rename onto a file of the set) leaves the list and the kept
// files for the next try, and holds only that stage: it is neither read nor saved, another stage is.
// Once the disk lets it, the next start puts the old set back.
TEST_F(LegacyStageSave, APutBackRefusedHoldsOnlyItsOwnStage) {
    OldFolder(".");
    const Files before = Everything();
    CutOff(".", "", 1, true, true);
    ff::Plan refused;
    refused.fault = ff::Fault::FailFrom;
    refused.step = 1;
    refused.call = ff::Call::Rename;
    refused.under = (fs::current_path() / "edit.stg").string();
    {
        ff::Scoped faults(refused);
        EXPECT_FALSE(FinishLegacyStageSave());
        EXPECT_TRUE(fs::exists("~stagekeep/~set"));
        EXPECT_FALSE(StageSetHeldBy("edit.stg").leftover.empty());
        EXPECT_FALSE(SaveStageWhole(tables, "edit.stg"));
        EXPECT_TRUE(StageSetHeldBy("two.stg").leftover.empty());
        EXPECT_TRUE(StageSetHeldBy("sub/edit.stg").leftover.empty())
            << "a stage of that name in another folder";
        EXPECT_TRUE(SaveStageWhole(tables, "two.stg"));
    }
    FinishInterruptedStageSaves();
    Files after = Everything();
    for (auto it = after.begin(); it != after.end();)
        it = it->first.rfind("two.", 0) == 0 ? after.erase(it) : std::next(it);
    Files expected = before;
    expected.erase("two.stg");
    EXPECT_EQ(after, expected);
}

} // namespace
