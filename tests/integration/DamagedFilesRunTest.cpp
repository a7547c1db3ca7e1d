// The game itself, headless: saving and loading through its keys and screens, damaged files of a
// stage and of a save, and closing from each screen without a leak.
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Game = std::string(KARDOL_BINARY_DIR) + "/Kardol";

// Main menu buttons, the load screen's first slot and its OK button.
const char kLoadGame[] = "click 400,460";
const char kFirstSlot[] = "click 400,109";
const char kOk[] = "click 490,568";

std::string ReadAll(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo battle saved to the first slot with Ctrl+S.
const std::string kSaveWithCtrlS = "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_FRAMES=3000 "
                                   "KARDOL_INPUT=\"100:key ctrl+83;110:" +
                                   std::string(kFirstSlot) + ";120:" + kOk + "\"";

// Ctrl+L of the first slot in seed 1's battle, which goes on to its end: with no order given its
// three months run out within the run's 20000 frames once the load screen has stood from frame 80.
const std::string kLoadInBattle = "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_FRAMES=20000 "
                                  "KARDOL_INPUT=\"80:key ctrl+76;90:" +
                                  std::string(kFirstSlot) + ";100:" + kOk + "\"";

struct GameRun {
    int exitCode = -1;
    std::string out, err, errorList;
};

// One run of the game in `game` (a folder of its own), with its own runtime folder and registry.
GameRun Play(const fs::path& game, const std::string& env) {
    const fs::path run = game.string() + "-run";
    fs::create_directories(run);
    fs::remove(game / "Error.lst");
    const std::string command = "cd " + game.string() + " && XDG_RUNTIME_DIR=" + run.string() +
                                " KARDOL_REGISTRY=" + (run / "registry.ini").string() +
                                " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env +
                                " timeout 300 " + Game + " > " + (run / "out.txt").string() + " 2> " +
                                (run / "err.txt").string();
    const int status = std::system(command.c_str());
    GameRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(run / "out.txt");
    r.err = ReadAll(run / "err.txt");
    r.errorList = ReadAll(game / "Error.lst");
    return r;
}

class DamagedFilesRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::CopyDemoFolder("demo")); }
    // A copy of the demo folder, or of another game folder.
    fs::path Copy(const std::string& name, const fs::path& from = "demo") {
        const fs::path to = fs::current_path() / name;
        fs::copy(from, to, fs::copy_options::recursive);
        return to;
    }
    testsupport::TempFolder folder;
};

// Ctrl+S in a battle saves the game; the main menu's LOAD GAME loads it. A damaged save file is
// named in a message and in "Error.lst" and the player stays on the menu; Ctrl+L of a damaged
// save in a battle names the file and leaves the battle running, to its end.
TEST_F(DamagedFilesRunTest, ASaveMadeWithCtrlSLoadsAndADamagedOneIsNamed) {
    const fs::path saved = Copy("saved");
    const GameRun save = Play(saved, kSaveWithCtrlS);
    ASSERT_EQ(save.exitCode, 0) << save.err;
    for (const char* ending :
         {"age", "castle", "cmb", "csm", "dead", "evt", "gat", "itm", "m", "soldier", "spr", "x"})
        EXPECT_TRUE(fs::exists(saved / "Save" / (std::string("dynasty1.") + ending))) << ending;
    ASSERT_TRUE(fs::exists(saved / "RecordLabel.sav"));

    const std::string fromMenu = "KARDOL_FRAMES=400 KARDOL_INPUT=\"60:" + std::string(kLoadGame) +
                                 ";80:" + kFirstSlot + ";100:" + kOk + "\"";
    const fs::path whole = Copy("whole", saved), noMap = Copy("nomap", saved),
                   shortTroops = Copy("short", saved);
    fs::remove(noMap / "Save" / "dynasty1.m");
    fs::resize_file(shortTroops / "Save" / "dynasty1.spr", 13);
    auto loaded = std::async(std::launch::async, [&] { return Play(whole, fromMenu); });
    const GameRun missing = Play(noMap, fromMenu);
    const GameRun inBattle = Play(shortTroops, kLoadInBattle);
    const GameRun ok = loaded.get();

    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.err.find("Could not read file"), std::string::npos) << ok.err;
    EXPECT_EQ(ok.errorList.find("dynasty1"), std::string::npos) << ok.errorList;

    EXPECT_EQ(missing.exitCode, 0) << missing.err;
    EXPECT_NE(missing.err.find("Could not read file .\\Save\\dynasty1.m!"), std::string::npos) << missing.err;
    EXPECT_NE(missing.errorList.find(".\\Save\\dynasty1.m,cannot be opened"), std::string::npos)
        << missing.errorList;

    EXPECT_EQ(inBattle.exitCode, 0) << inBattle.err;
    EXPECT_NE(inBattle.err.find("Could not read file .\\Save\\dynasty1.spr!"), std::string::npos)
        << inBattle.err;
    EXPECT_NE(inBattle.errorList.find(".\\Save\\dynasty1.spr,cannot be read"), std::string::npos)
        << inBattle.errorList;
    EXPECT_NE(inBattle.out.find("stage result: defeat"), std::string::npos) << inBattle.out;
}

// Slots without the sums file, as every save made before it: a whole one loads from the menu; one
// with a cut file is refused by that file's name when it is loaded from inside a battle, and the
// battle goes on to its end. A damaged slot whose label was lost still has its row on the load
// screen: it can be chosen and is refused by name.
TEST_F(DamagedFilesRunTest, SlotsWithoutSumsAreCheckedWholeAndADamagedOneIsListed) {
    const fs::path saved = Copy("saved");
    const GameRun save = Play(saved, kSaveWithCtrlS);
    ASSERT_EQ(save.exitCode, 0) << save.err;
    ASSERT_TRUE(fs::exists(saved / "Save" / "dynasty1.sum"));
    ASSERT_TRUE(fs::exists(saved / "Save" / "dynasty1.lbl"));

    const fs::path whole = Copy("whole", saved), earlier = Copy("earlier", saved),
                   cutInBattle = Copy("cut", saved), unlabelled = Copy("unlabelled", saved);
    for (const fs::path& game : {earlier, cutInBattle}) {
        fs::remove(game / "Save" / "dynasty1.sum");
        fs::remove(game / "Save" / "dynasty1.lbl");
    }
    fs::resize_file(cutInBattle / "Save" / "dynasty1.spr", 13);
    fs::remove(unlabelled / "RecordLabel.sav");
    fs::remove(unlabelled / "Save" / "dynasty1.lbl");
    fs::resize_file(unlabelled / "Save" / "dynasty1.gat", 6);

    // Each load ends on the loaded game's paused picture. Paced: the timer's ticks animate the
    // picture, and only clocks that follow the frames give both loads the same ticks on a busy
    // machine.
    const std::string load =
        "KARDOL_PACED=1 KARDOL_DUMP=end.bmp KARDOL_FRAMES=400 KARDOL_INPUT=\"60:" + std::string(kLoadGame) +
        ";80:" + kFirstSlot + ";100:" + kOk + "\"";
    auto loaded = std::async(std::launch::async, [&] { return Play(earlier, load); });
    auto loadedWithSums = std::async(std::launch::async, [&] { return Play(whole, load); });
    auto listed = std::async(std::launch::async, [&] {
        return Play(unlabelled, "KARDOL_FRAMES=400 KARDOL_INPUT=\"60:" + std::string(kLoadGame) +
                                    ";75:dump listed.bmp;80:" + kFirstSlot + ";100:" + kOk + "\"");
    });
    const GameRun inBattle = Play(cutInBattle, kLoadInBattle);
    const GameRun ok = loaded.get();
    const GameRun okWithSums = loadedWithSums.get();
    const GameRun damaged = listed.get();

    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.err.find("Could not"), std::string::npos) << ok.err;
    EXPECT_EQ(ok.errorList.find("dynasty1"), std::string::npos) << ok.errorList;
    EXPECT_EQ(okWithSums.exitCode, 0) << okWithSums.err;
    // The same game as the slot with its sums gives: the pictures differ at most under the pointer.
    const std::string picture = ReadAll(earlier / "end.bmp"), withSums = ReadAll(whole / "end.bmp");
    ASSERT_GT(picture.size(), 100000u);
    ASSERT_EQ(picture.size(), withSums.size());
    size_t differ = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        differ += picture[i] != withSums[i];
    EXPECT_LT(differ, 1000u);

    EXPECT_EQ(inBattle.exitCode, 0) << inBattle.err;
    EXPECT_NE(inBattle.err.find("Could not read file .\\Save\\dynasty1.spr!"), std::string::npos)
        << inBattle.err;
    EXPECT_NE(inBattle.errorList.find(".\\Save\\dynasty1.spr,cannot be read"), std::string::npos)
        << inBattle.errorList;
    EXPECT_NE(inBattle.out.find("stage result: defeat"), std::string::npos) << inBattle.out;

    EXPECT_EQ(damaged.exitCode, 0) << damaged.err;
    EXPECT_TRUE(fs::exists(unlabelled / "listed.bmp"));
    EXPECT_NE(damaged.err.find("Could not read file .\\Save\\dynasty1.gat!"), std::string::npos)
        << damaged.err;
    EXPECT_NE(damaged.errorList.find(".\\Save\\dynasty1.gat,cannot be read"), std::string::npos)
        << damaged.errorList;
}

// A slot's label file with bytes changed on the disk, its size kept: LOAD GAME from the main menu
// lists the slot with the label the slots' label file holds, which the slot's sums name, and
// writes nothing of the changed one into that file; the game itself loads.
TEST_F(DamagedFilesRunTest, ALabelFileChangedOnTheDiskIsNotShownOrKept) {
    const fs::path saved = Copy("saved");
    const GameRun save = Play(saved, kSaveWithCtrlS);
    ASSERT_EQ(save.exitCode, 0) << save.err;
    const fs::path label = saved / "Save" / "dynasty1.lbl";
    std::string bytes = ReadAll(label);
    ASSERT_EQ(bytes.size(), 56u);
    for (size_t i = 2; i < 56; i += 3)
        bytes[i] = char(bytes[i] ^ 0x5a);
    std::ofstream(label, std::ios::binary | std::ios::trunc) << bytes;
    const std::string labels = ReadAll(saved / "RecordLabel.sav");
    ASSERT_EQ(labels.size(), 900u);

    const GameRun load = Play(saved, "KARDOL_FRAMES=400 KARDOL_INPUT=\"60:" + std::string(kLoadGame) +
                                         ";75:dump listed.bmp;80:" + kFirstSlot + ";100:" + kOk + "\"");
    EXPECT_EQ(load.exitCode, 0) << load.err;
    EXPECT_EQ(load.err.find("Could not"), std::string::npos) << load.err;
    EXPECT_TRUE(fs::exists(saved / "listed.bmp"));
    EXPECT_TRUE(ReadAll(saved / "RecordLabel.sav") == labels);
}

// A damaged file of the stage's set stops the autoplay with a failure that names it.
TEST_F(DamagedFilesRunTest, ADamagedStageFileEndsTheAutoplayWithAFailure) {
    const fs::path game = Copy("cut");
    fs::resize_file(game / "stage01.m", 13);
    const GameRun run = Play(game, "KARDOL_AUTOPLAY=stage01.stg KARDOL_FRAMES=600");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("could not be loaded (stage01.m)"), std::string::npos) << run.err;
    EXPECT_NE(run.errorList.find("\nstage01.m,cannot be read"), std::string::npos) << run.errorList;
    EXPECT_NE(run.errorList.find("\nstage01.stg,the stage could not be loaded"), std::string::npos)
        << run.errorList;
    EXPECT_EQ(run.out.find("world digest"), std::string::npos);
}

// A save the autoplay cannot write (a file stands where the save folder belongs) is no result: the
// run names the slot and what could not be written, in "Error.lst" too, and ends with a failure,
// without the result lines of a finished save.
TEST_F(DamagedFilesRunTest, AnAutoplaySaveThatFailsEndsTheRunWithAFailure) {
    const fs::path game = Copy("nosave");
    std::ofstream(game / "Save") << "not a folder";
    const GameRun run = Play(game, "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_SAVE_AT=200:2");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The line names what could not be written: the save folder, not a file of the slot.
    EXPECT_NE(run.err.find("KARDOL_SAVE_AT: the slot 2 could not be written (.\\Save)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.errorList.find(".\\Save,cannot be written"), std::string::npos) << run.errorList;
    EXPECT_EQ(run.out.find("world digest"), std::string::npos) << run.out;
}

// A census the autoplay cannot write (a folder stands where it goes) is no result either: a save
// run names it, in "Error.lst" too, ends with a failure and leaves the slot unwritten; a load run
// names it and ends with a failure. A census that can be written is there whole.
TEST_F(DamagedFilesRunTest, ACensusThatCannotBeWrittenEndsTheRunWithAFailure) {
    const fs::path game = Copy("census");
    const fs::path blocked = fs::current_path() / "blocked";
    fs::create_directory(blocked);
    const std::string told = "KARDOL_CENSUS: the census could not be written (" + blocked.string() + ")";
    const GameRun save =
        Play(game, "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_SAVE_AT=200:2 KARDOL_CENSUS=" +
                       blocked.string());
    EXPECT_EQ(save.exitCode, 1) << save.err;
    EXPECT_NE(save.err.find(told), std::string::npos) << save.err;
    EXPECT_NE(save.errorList.find("\n" + blocked.string() + ",cannot be written"), std::string::npos)
        << save.errorList;
    EXPECT_EQ(save.out.find("world digest"), std::string::npos) << save.out;
    EXPECT_FALSE(fs::exists(game / "Save" / "dynasty3.age"));

    const fs::path census = fs::current_path() / "census.txt";
    const GameRun saved =
        Play(game, "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_SAVE_AT=200:2 KARDOL_CENSUS=" +
                       census.string());
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::string lines = ReadAll(census);
    EXPECT_EQ(lines.rfind("city ", 0), 0u) << lines;
    EXPECT_EQ(lines.back(), '\n');
    const GameRun load =
        Play(game, "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_LOAD=2 KARDOL_FRAMES=200 "
                   "KARDOL_CENSUS=" +
                       blocked.string());
    EXPECT_EQ(load.exitCode, 1) << load.err;
    EXPECT_NE(load.err.find(told), std::string::npos) << load.err;
    EXPECT_EQ(load.err.find("could not be loaded"), std::string::npos) << load.err;
    EXPECT_EQ(load.out.find("world digest"), std::string::npos) << load.out;
}

// A slot forged and without its sums: every officer of the troop file is given loyalty and defence
// at the 32-bit limit and an attack just below it. The load keeps each within what the game counts
// with, and the battle plays on from it to the frame limit without an overflow (the sanitizer
// build stops at the first).
TEST_F(DamagedFilesRunTest, AForgedSlotWithOfficerValuesAtTheLimitPlaysOnWithoutOverflow) {
    const fs::path game = Copy("forged");
    const GameRun save = Play(game, "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_SAVE_AT=600:0");
    ASSERT_EQ(save.exitCode, 0) << save.err;
    const fs::path troops = game / "Save" / "dynasty1.spr";
    std::string bytes = ReadAll(troops);
    auto word = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // Each officer record: the state's length 56, the state, the block's length 432, the block.
    int forged = 0;
    for (size_t at = 0; at + 64 + 432 <= bytes.size(); ++at) {
        if (word(at) != 56 || word(at + 60) != 432) continue;
        for (const auto& [column, value] : {std::pair{56, INT32_MAX}, {68, INT32_MAX - 1}, {72, INT32_MAX}})
            std::memcpy(bytes.data() + at + 64 + column, &value, 4);
        ++forged;
        at += 64 + 432 - 1;
    }
    ASSERT_GT(forged, 10);
    std::ofstream(troops, std::ios::binary) << bytes;
    fs::remove(game / "Save" / "dynasty1.sum");

    const GameRun run =
        Play(game, "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_LOAD=0 KARDOL_FRAMES=2000");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("world digest"), std::string::npos) << run.out;
}

// The ways a file is damaged: cut to half or to 13 bytes, 20 bytes flipped, replaced by 4 KB of
// noise, deleted. The noise and the flips are the same on every run.
enum class Damage { Half, Short, Flip, Noise, Deleted };

void Spoil(const fs::path& file, Damage how) {
    std::string bytes = ReadAll(file);
    unsigned seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    switch (how) {
    case Damage::Half:
        fs::resize_file(file, bytes.size() / 2);
        return;
    case Damage::Short:
        fs::resize_file(file, 13);
        return;
    case Damage::Deleted:
        fs::remove(file);
        return;
    case Damage::Flip:
        for (int i = 0; i < 20 && !bytes.empty(); ++i)
            bytes[next() % bytes.size()] ^= char(1 + next() % 255);
        break;
    case Damage::Noise:
        bytes.resize(4096);
        for (char& b : bytes)
            b = char(next());
        break;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Each file of the demo stage's set and each table the game starts with, damaged one way each:
// the run names the file in a message and in "Error.lst" and ends by itself with a failure
// status; it never crashes, hangs or plays the damaged stage.
TEST_F(DamagedFilesRunTest, EachDamagedFileOfTheStageAndTheTablesIsNamedAndEndsTheRun) {
    const struct {
        const char* file;
        Damage how;
        int exitCode;
        const char* logged;
    } cases[] = {
        // Autoplay gives up on the stage with 1; start-up gives up on a table with 3.
        {"stage01.stg", Damage::Deleted, 1, "stage01.stg,the stage could not be loaded"},
        {"stage01.stg", Damage::Noise, 1, "stage01.stg,the stage could not be loaded"},
        {"stage01.m", Damage::Half, 1, "stage01.m,cannot be read"},
        {"stage01.x", Damage::Short, 1, "stage01.x,"},
        {"stage01.cmb", Damage::Noise, 1, "stage01.cmb,"},
        {"stage01.evt", Damage::Short, 1, "stage01.evt,cannot be read"},
        {"stage01.spr", Damage::Half, 1, "stage01.spr,cannot be read"},
        {"general.ini", Damage::Deleted, 3, "general.ini,missing table"},
        {"castle.ini", Damage::Half, 3, "castle.ini,damaged table"},
        {"SubCastle.ini", Damage::Noise, 3, "SubCastle.ini,damaged table"},
        {"soldier.ini", Damage::Short, 3, "soldier.ini,damaged table"},
    };
    std::vector<std::future<GameRun>> runs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const fs::path game = Copy("damaged" + std::to_string(i));
        Spoil(game / cases[i].file, cases[i].how);
        runs.push_back(std::async(std::launch::async, [game] {
            return Play(game, "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_FRAMES=3000");
        }));
        if (runs.size() % 2 == 0) runs[runs.size() - 2].wait();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        const GameRun r = runs[i].get();
        EXPECT_EQ(r.exitCode, cases[i].exitCode) << r.err;
        EXPECT_NE(r.errorList.find(cases[i].logged), std::string::npos) << r.errorList;
        EXPECT_NE(r.err.find(cases[i].exitCode == 1 ? "could not be loaded" : "data file"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("world digest"), std::string::npos) << "the damaged stage was not played";
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    }
}

// Files a stage may lack or that their readers take, without which the stage still cannot be played
// to its end: the run tells the player, names the file in "Error.lst", plays the stage all the same
// and ends with a failure. A stage without its door file plays without gates to its end.
TEST_F(DamagedFilesRunTest, AStageThatCannotEndIsToldButPlayed) {
    const struct {
        const char* file;
        Damage how;
        const char* told;
        const char* logged;
        int exitCode;
    } cases[] = {
        {"stage01.evt", Damage::Deleted, "No event of stage01.evt ends the stage",
         "stage01.evt,no event ends", 1},
        {"ani/002.act", Damage::Deleted, "Could not read file ani\\002.act!", "ani\\002.act,cannot be read",
         1},
        {"ani/001.anm", Damage::Half, "Could not read file ani\\001.anm!", "ani\\001.anm,cannot be read", 1},
        {"Talk01.txt", Damage::Half, "Could not read file Talk01.txt!", "Talk01.txt,cannot be read", 1},
        {"stage01.dor", Damage::Deleted, nullptr, "stage01.dor,cannot be opened", 0},
    };
    std::vector<std::future<GameRun>> runs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const fs::path game = Copy("unplayable" + std::to_string(i));
        Spoil(game / cases[i].file, cases[i].how);
        runs.push_back(std::async(std::launch::async, [game] {
            return Play(game, "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_FRAMES=20000");
        }));
        if (runs.size() % 2 == 0) runs[runs.size() - 2].wait();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        const GameRun r = runs[i].get();
        EXPECT_EQ(r.exitCode, cases[i].exitCode) << r.err;
        if (cases[i].told)
            EXPECT_NE(r.err.find(cases[i].told), std::string::npos) << r.err;
        else
            EXPECT_NE(r.out.find("stage result: defeat"), std::string::npos) << r.out;
        EXPECT_NE(r.errorList.find(cases[i].logged), std::string::npos) << r.errorList;
        EXPECT_NE(r.out.find("world digest"), std::string::npos) << "the stage was played";
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    }
}

// Each file of a save the running game wrote, damaged one way each and loaded from the main menu:
// the message and "Error.lst" name the save, and the run goes on to its frame limit and ends with 0.
TEST_F(DamagedFilesRunTest, EachDamagedFileOfASaveIsNamed) {
    const fs::path saved = Copy("saved");
    const GameRun save = Play(saved, kSaveWithCtrlS);
    ASSERT_EQ(save.exitCode, 0) << save.err;
    const struct {
        const char* ending;
        Damage how;
    } cases[] = {
        // The fog layers (.csm, .cmb) are not read back: a loaded game makes its own fog.
        {"age", Damage::Short},
        {"m", Damage::Half},
        {"x", Damage::Noise},
        {"spr", Damage::Noise},
        {"evt", Damage::Half},
        // Every save writes these: a slot without one is damaged, not a game without events.
        {"evt", Damage::Deleted},
        {"itm", Damage::Deleted},
        {"dead", Damage::Deleted},
    };
    const std::string script = "KARDOL_FRAMES=400 KARDOL_INPUT=\"60:" + std::string(kLoadGame) +
                               ";80:" + kFirstSlot + ";100:" + kOk + "\"";
    std::vector<std::future<GameRun>> runs;
    for (const auto& k : cases) {
        const fs::path game = Copy(std::string("save-") + k.ending + std::to_string(int(k.how)), saved);
        Spoil(game / "Save" / (std::string("dynasty1.") + k.ending), k.how);
        runs.push_back(std::async(std::launch::async, [game, script] { return Play(game, script); }));
        if (runs.size() % 2 == 0) runs[runs.size() - 2].wait();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].ending);
        const GameRun r = runs[i].get();
        const std::string file = std::string(".\\Save\\dynasty1.") + cases[i].ending;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("Could not read file " + file + "!"), std::string::npos) << r.err;
        EXPECT_NE(r.errorList.find(file + ",cannot be"), std::string::npos) << r.errorList;
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    }
}

// Closing the program from each front-end screen and from the battle frees everything: the
// sanitizer build reports no leak and the run ends with 0.
TEST_F(DamagedFilesRunTest, ClosingFromEachScreenLeaksNothing) {
    const struct {
        const char* name;
        std::string env;
    } cases[] = {
        {"menu", "KARDOL_INPUT=\"60:close\""},
        {"load", "KARDOL_INPUT=\"60:" + std::string(kLoadGame) + ";100:close\""},
        {"single", "KARDOL_INPUT=\"60:click 400,360;100:close\""},
        {"network", "KARDOL_INPUT=\"60:click 400,410;100:close\""},
        {"credits", "KARDOL_INPUT=\"60:click 400,510;100:close\""},
        {"battle",
         "KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_FRAMES=100000 KARDOL_INPUT=\"120:close\""},
    };
    std::vector<std::future<GameRun>> runs;
    for (const auto& c : cases) {
        const fs::path game = Copy(c.name);
        runs.push_back(std::async(std::launch::async, [game, env = c.env] { return Play(game, env); }));
        if (runs.size() % 2 == 0) runs[runs.size() - 2].wait();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const GameRun r = runs[i].get();
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
    }
}

} // namespace
