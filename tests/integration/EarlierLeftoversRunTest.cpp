// What earlier versions left part-way, forged or damaged, met by the game's real start on a copy of
// the demo folder: a list whose folder is a link out of the game folder, a keep that is such a link,
// a pipe or a device where a list goes, a list far larger than any those versions wrote, a list
// taking out the game's own stage or a save's files. Each start ends by itself in time; nothing
// outside the game folder is touched, and the game's files are the ones it had, the leftover
// waiting as it was or gone.
#include "support/DemoFolderSuite.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;
using Files = std::map<std::string, std::string>;

// Every file and folder under the root with its bytes (a pipe or a link: its kind only).
Files Under(const fs::path& root) {
    Files files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).generic_string();
        if (name == "Error.lst") continue;
        if (e.is_symlink())
            files[name] = "(link) " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            files[name] = fs::file_size(e.path()) > (1u << 20) ? "(large)" : TempFolder::Read(e.path());
        else
            files[name] = e.is_directory() ? "(folder)" : "(other)";
    }
    return files;
}

class EarlierLeftoversRun : public testsupport::DemoFolderSuite<EarlierLeftoversRun> {
protected:
    fs::path game() const { return root_.path() / "game"; }
    fs::path outside() const { return root_.path() / "outside"; }

    void Fresh() {
        fs::remove_all(game());
        fs::remove_all(outside());
        LinkDemoTo(game());
        for (const char* leaf : {"c1", "c2", "dynasty1.age", "dynasty1.m", "dynasty1.sum"})
            TempFolder::Write(outside() / leaf, std::string("outside ") + leaf);
    }

    // The game's start, two frames (the editor's with KARDOL_EDITOR=1 as the environment); its exit
    // status (124: it hung and was ended), and what it said.
    int Start(std::string& said, const std::string& environment = "") {
        const std::string command = "cd '" + game().string() + "' && " + environment + "XDG_RUNTIME_DIR='" +
                                    (root_.path() / "run").string() + "' KARDOL_REGISTRY='" +
                                    (root_.path() / "registry.ini").string() +
                                    "' KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                    "KARDOL_FRAMES=2 timeout -s KILL 90 '" KARDOL_BINARY_DIR "/Kardol' > '" +
                                    (root_.path() / "start.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        said = TempFolder::Read(root_.path() / "start.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempFolder root_{TempFolder::Stay};
};

TEST_F(EarlierLeftoversRun, AStartObeysNoForgedLeftoverOfAnEarlierVersionAndNeverHangs) {
    fs::create_directories(root_.path() / "run");
    const struct {
        const char* name;
        std::function<void(const fs::path& g, const fs::path& o)> plant;
        bool left;                           // the leftover waits as it was; else it goes
        std::vector<std::string> stays = {}; // the player's files planted beside it, which stay
        const char* told = nullptr;          // what the start says of it, where it holds a stage back
    } kForged[] = {
        {"the stage list's folder a link out",
         [](const fs::path& g, const fs::path& o) {
             fs::create_directory_symlink(o, g / "lnk");
             TempFolder::Write(g / "~stagekeep/~set", "lnk/\n+c2\n-c1\n");
             TempFolder::Write(g / "~stagekeep/c2", "kept");
         },
         true},
        {"the slot's keep a link out",
         [](const fs::path& g, const fs::path& o) {
             fs::create_directory_symlink(o, g / "Save/~old0");
             TempFolder::Write(g / "Save/~slot0/dynasty1.age", "staged");
         },
         false},
        {"a pipe where the stage list goes",
         [](const fs::path& g, const fs::path&) {
             fs::create_directories(g / "~stagekeep");
             ASSERT_EQ(::mkfifo((g / "~stagekeep/~set").c_str(), 0600), 0);
         },
         true},
        {"the stage list a link to a device",
         [](const fs::path& g, const fs::path&) {
             fs::create_directories(g / "~stagekeep");
             fs::create_symlink("/dev/zero", g / "~stagekeep/~set");
         },
         true},
        {"the slot's keep list far too large",
         [](const fs::path& g, const fs::path&) {
             TempFolder::Write(g / "Save/~old0/~absent", "");
             fs::resize_file(g / "Save/~old0/~absent", size_t(900) << 20);
             TempFolder::Write(g / "Save/~old0/dynasty1.age", "kept");
         },
         true},
        {"the slot's keep list a link to a device",
         [](const fs::path& g, const fs::path&) {
             fs::create_directories(g / "Save/~old0");
             fs::create_symlink("/dev/zero", g / "Save/~old0/~absent");
         },
         false},
        // Those versions listed one stage's files, or one slot's: a list naming anything else is
        // no list of theirs.
        {"the stage list taking out a game data file",
         [](const fs::path& g, const fs::path&) {
             TempFolder::Write(g / "~stagekeep/~set", "\n-general.ini\n");
         },
         true},
        {"the stage list putting a game data file back",
         [](const fs::path& g, const fs::path&) {
             TempFolder::Write(g / "~stagekeep/~set", "\n+general.ini\n");
             TempFolder::Write(g / "~stagekeep/general.ini", "planted");
         },
         true},
        {"the stage list taking out a save",
         [](const fs::path& g, const fs::path&) {
             TempFolder::Write(g / "Save/dynasty1.age", "player's game");
             TempFolder::Write(g / "Save/dynasty1.sum", "player's sums");
             TempFolder::Write(g / "~stagekeep/~set", "Save\\\n-dynasty1.age\n-dynasty1.sum\n");
         },
         true,
         {"Save/dynasty1.age", "Save/dynasty1.sum"}},
        // A list never takes out a file it says its save added: nothing in it shows the save wrote
        // it. The list then holds that stage, by name.
        {"forged-LG1 the stage list taking out the game's own stage",
         [](const fs::path& g, const fs::path&) {
             TempFolder::Write(g / "~stagekeep/~set", "\n-stage01.stg\n-stage01.m\n-stage01.evt\n");
         },
         true,
         {},
         "names \"stage01.stg\" as a file that save added"},
        {"forged-LG2 the stage list taking out a save's stage files",
         [](const fs::path& g, const fs::path&) {
             for (const char* leaf : {"dynasty1.m", "dynasty1.x", "dynasty1.spr", "dynasty1.evt"})
                 TempFolder::Write(g / "Save" / leaf, std::string("player's ") + leaf);
             TempFolder::Write(g / "~stagekeep/~set",
                               "Save\\\n-dynasty1.m\n-dynasty1.x\n-dynasty1.spr\n-dynasty1.evt\n");
         },
         true,
         {"Save/dynasty1.m", "Save/dynasty1.x", "Save/dynasty1.spr", "Save/dynasty1.evt"},
         "is damaged; the files it names are left as they are"},
        {"forged-LG2 the stage list putting a planted copy back over a save's stage file",
         [](const fs::path& g, const fs::path&) {
             TempFolder::Write(g / "Save/dynasty1.evt", "player's dynasty1.evt");
             TempFolder::Write(g / "~stagekeep/dynasty1.evt", "planted");
             TempFolder::Write(g / "~stagekeep/~set", "Save\\\n+dynasty1.evt\n");
         },
         true,
         {"Save/dynasty1.evt"},
         "is damaged; the files it names are left as they are"},
        {"the stage list naming two stages",
         [](const fs::path& g, const fs::path&) {
             TempFolder::Write(g / "maps/mine.stg", "player's stage");
             TempFolder::Write(g / "~stagekeep/stage01.stg", "planted");
             TempFolder::Write(g / "~stagekeep/~set", "maps/\n+mine.stg\n-mine.evt\n-other.stg\n");
         },
         true,
         {"maps", "maps/mine.stg"}},
        {"the slot's keep list taking out a player's file of the slot's name",
         [](const fs::path& g, const fs::path&) {
             TempFolder::Write(g / "Save/dynasty1.txt", "player's notes");
             TempFolder::Write(g / "Save/~old0/~absent", "dynasty1.txt\n");
             TempFolder::Write(g / "Save/~old0/~undo", "");
         },
         false,
         {"Save/dynasty1.txt"}},
    };
    // What a start with nothing left over leaves in the folder.
    Fresh();
    fs::create_directories(game() / "Save");
    const Files clean = Under(game());
    std::string said;
    ASSERT_EQ(Start(said), 0) << said;
    const Files started = Under(game());
    for (const auto& forged : kForged) {
        // The editor's start meets the lists that take out the game's or a save's files too.
        const bool editorToo = std::string(forged.name).rfind("forged-", 0) == 0;
        for (const std::string environment : {"", "KARDOL_EDITOR=1 "}) {
            if (!environment.empty() && !editorToo) continue;
            SCOPED_TRACE(std::string(forged.name) + (environment.empty() ? "" : ", the editor's start"));
            Fresh();
            fs::create_directories(game() / "Save");
            forged.plant(game(), outside());
            const Files outsideBefore = Under(outside());
            Files expected = started;
            const Files planted = Under(game());
            if (forged.left)
                for (const auto& [name, bytes] : planted)
                    if (!clean.contains(name)) expected[name] = bytes;
            for (const std::string& name : forged.stays)
                expected[name] = planted.at(name);
            EXPECT_EQ(Start(said, environment), 0) << said;
            EXPECT_EQ(Under(outside()), outsideBefore);
            EXPECT_EQ(Under(game()), expected) << said;
            if (forged.told) EXPECT_NE(said.find(forged.told), std::string::npos) << said;
        }
    }
}

} // namespace
