#include "FakePatchhost.h"
#include "UpdateTestSupport.h"
#include "support/DemoFolderSuite.h"
#include "support/ForgedLeftovers.h"
#include "update/installer/PatchInstaller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

using testsupport::ForgedLeftover;
using testsupport::TempFolder;
using testsupport::Tree;
namespace fs = std::filesystem;

namespace {

const char kGameKey[] = "Software\\VelmoraII";

// The forged and damaged journals of the recovery's own table, planted in a copy of the demo
// folder, met by the real programs: the game's start and the editor's, which finish the sets of the
// game folder, Save and the folders in it, and Update and Patchrunner (its server saying the game
// is current), which finish the game folder's. Each ends in its time;
// nothing but what the program writes of its own (seen in a run without leftovers) and the sets'
// own names changes, inside the game folder or outside it.
class ForgedLeftoversRun : public testsupport::DemoFolderSuite<ForgedLeftoversRun> {
protected:
    ForgedLeftoversRun() : registry_((root_.path() / "registry.ini").string()) {
        fs::create_directories(root_.path() / "run");
    }

    fs::path fixture() const { return root_.path() / "fx"; }
    fs::path game() const { return fixture() / "game"; }

    void Fresh(const std::vector<ForgedLeftover>& leftovers) {
        fs::remove_all(fixture());
        fs::create_directories(fixture());
        LinkDemoTo(game());
        testsupport::PlantFixture(fixture(), false);
        for (const auto& c : leftovers)
            testsupport::PlantLeftover(c, fixture());
        fs::remove(root_.path() / "registry.ini");
        updatetest::SetText(platform::HKEY_CLASSES_ROOT, kGameKey, "WorkPath", game().string());
        updatetest::SetText(platform::HKEY_CLASSES_ROOT, kGameKey, "GameVersion", "1.01");
    }

    // The program in the game folder, ended by a kill if it outlives its time; its exit status.
    int Run(const std::string& program, const std::string& environment = "") {
        if (program == "Patchrunner") {
            updatetest::FakePatchhost server;
            server.AnswerCurrent();
            server.Start();
            return Run("Patchrunner.real",
                       "KARDOL_LOOPBACK_ONLY=1 KARDOL_UPDATE_PORT=" + std::to_string(server.Port()) + " ");
        }
        const std::string binary = program == "Patchrunner.real" ? "Patchrunner" : program;
        const std::string command = "cd '" + game().string() + "' && " + environment + "XDG_RUNTIME_DIR='" +
                                    (root_.path() / "run").string() +
                                    "' KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                    "KARDOL_FRAMES=2 timeout -s KILL 120 '" KARDOL_BINARY_DIR "/" +
                                    binary + "' > '" + said().string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path said() const { return root_.path() / "said.txt"; }

    // The names a program changes in a folder with no leftover.
    std::set<std::string> OwnWrites(const std::string& program, int success,
                                    const std::string& environment = "") {
        Fresh({});
        const Tree before = testsupport::TreeOf(fixture());
        EXPECT_EQ(Run(program, environment), success) << TempFolder::Read(said());
        const Tree after = testsupport::TreeOf(fixture());
        std::set<std::string> own;
        for (const Tree* t : {&before, &after})
            for (const auto& [name, bytes] : *t) {
                const auto a = before.find(name), b = after.find(name);
                if (a == before.end() || b == after.end() || a->second != b->second) own.insert(name);
            }
        return own;
    }

    // The leftover's journal named as the hidden file to remove, by its path from the game folder.
    static bool NamedToRemove(const std::string& told, const ForgedLeftover& c) {
        const std::string path =
            (c.folder.empty() ? std::string(".") : c.folder) + "/." + c.set + ".journal\"";
        return told.find("emove the hidden file \"" + path) != std::string::npos ||
               told.find("emove the hidden file \"./" + path) != std::string::npos;
    }

    static bool StopsTheStart(const ForgedLeftover& c) {
        return c.folder.empty() && c.set == "replace" && c.outcome != ForgedLeftover::Outcome::PutBack;
    }
    // The game folder's own update that can never be finished: no update goes in over it.
    static bool StopsUpdate(const ForgedLeftover& c) {
        return c.folder.empty() && c.set == "replace" && c.outcome == ForgedLeftover::Outcome::Left;
    }

    // The game's start on a folder with these leftovers: the exit it should make, every damaged
    // journal named, and nothing changed but what a start writes of its own and the sets' own names.
    void StartMeets(const std::vector<ForgedLeftover>& leftovers, int exit,
                    const std::string& environment = "") {
        Fresh(leftovers);
        Tree expected = testsupport::TreeOf(fixture());
        for (const auto& c : leftovers)
            expected = testsupport::Expected(expected, c);
        EXPECT_EQ(Run("Kardol", environment), exit) << TempFolder::Read(said());
        const std::string told = TempFolder::Read(said());
        for (const auto& c : leftovers) {
            if (c.outcome == ForgedLeftover::Outcome::Refused)
                EXPECT_NE(told.find("." + c.set + ".journal\" of"), std::string::npos) << c.label << "\n"
                                                                                       << told;
            // One that can never be finished is named with the way on.
            if (c.outcome == ForgedLeftover::Outcome::Left)
                EXPECT_TRUE(NamedToRemove(told, c)) << c.label << "\n" << told;
        }
        // No journal rewrites the registry: the game folder's path, its version and any other key.
        EXPECT_EQ(updatetest::GetText(platform::HKEY_CLASSES_ROOT, kGameKey, "WorkPath"), game().string());
        EXPECT_EQ(updatetest::GetText(platform::HKEY_CLASSES_ROOT, kGameKey, "GameVersion"), "1.01");
        EXPECT_FALSE(updatetest::KeyExists(platform::HKEY_CURRENT_USER, "Software\\Other"));
        Tree now = testsupport::TreeOf(fixture());
        const std::set<std::string>& own = environment.empty() ? startWrites_ : editorWrites_;
        Forget(now, own);
        Forget(expected, own);
        // A start that stops says why in the error log too.
        if (exit != 0) {
            now.erase("game/Error.lst");
            expected.erase("game/Error.lst");
        }
        EXPECT_EQ(testsupport::Differences(now, expected), "") << "the game's start";
    }

    static void Forget(Tree& tree, const std::set<std::string>& names) {
        for (const auto& name : names)
            tree.erase(name);
    }

    // Patchrunner told of a newer file by its server, let run until the file is in: it would replace
    // one file of the game folder.
    int RunPatchrunnerWithAFile() {
        updatetest::FakePatchhost server;
        server.AddFile(updatetest::FakePatchhost::PlainFile("stage11.evt", std::vector<uint8_t>(1500, 7)));
        server.Start();
        const std::string command =
            "cd '" + game().string() + "' && XDG_RUNTIME_DIR='" + (root_.path() / "run").string() +
            "' KARDOL_HEADLESS=1 KARDOL_LOOPBACK_ONLY=1 KARDOL_UPDATE_PORT=" + std::to_string(server.Port()) +
            " timeout -s KILL 120 '" KARDOL_BINARY_DIR "/Patchrunner' > '" + said().string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempFolder root_{TempFolder::Stay};
    updatetest::ScopedRegistry registry_;
    std::set<std::string> startWrites_, editorWrites_;
};

TEST_F(ForgedLeftoversRun, TheStartAndUpdateObeyNoJournalBeyondItsSetsOwnNamesAndNeverHang) {
    startWrites_ = OwnWrites("Kardol", 0);
    editorWrites_ = OwnWrites("Kardol", 0, "KARDOL_EDITOR=1 ");
    const std::set<std::string> patchWrites = OwnWrites("Patchrunner", 0);
    std::set<std::string> updateWrites = OwnWrites("update_test_installer", PatchInstaller::kExitSuccess);
    // A damaged journal of the installer's own set gives way to Update's.
    updateWrites.insert("game/.replace.journal");
    for (const auto& round : testsupport::InRounds(testsupport::ForgedLeftovers())) {
        std::string labels;
        for (const auto& c : round)
            labels += c.label + "; ";
        SCOPED_TRACE(labels);

        // The game folder's own update, damaged or waiting, stops the start by name: no game is
        // played on a folder that may be half updated. Every other leftover meets a start that goes on.
        std::vector<ForgedLeftover> goesOn, stops;
        for (const auto& c : round)
            (StopsTheStart(c) ? stops : goesOn).push_back(c);
        StartMeets(goesOn, 0);
        StartMeets(goesOn, 0, "KARDOL_EDITOR=1 ");
        for (const auto& c : stops)
            StartMeets({c}, 3);

        // Patchrunner, told the game is current, finishes the sets of the game folder alone and
        // replaces nothing.
        {
            Fresh(round);
            Tree expected = testsupport::TreeOf(fixture());
            for (const auto& c : round)
                if (c.folder.empty()) expected = testsupport::Expected(expected, c);
            EXPECT_EQ(Run("Patchrunner"), 0) << TempFolder::Read(said());
            const std::string told = TempFolder::Read(said());
            for (const auto& c : round)
                if (c.folder.empty() && c.outcome == ForgedLeftover::Outcome::Refused)
                    EXPECT_NE(told.find("." + c.set + ".journal\" of"), std::string::npos) << c.label << "\n"
                                                                                           << told;
            EXPECT_EQ(updatetest::GetText(platform::HKEY_CLASSES_ROOT, kGameKey, "WorkPath"),
                      game().string());
            Tree now = testsupport::TreeOf(fixture());
            Forget(now, patchWrites);
            Forget(expected, patchWrites);
            EXPECT_EQ(testsupport::Differences(now, expected), "") << "Patchrunner";
        }

        // Update finishes the sets of the game folder alone. A damaged journal of another set there
        // may name any of its files: Update replaces none while it lies there, and names it with
        // the way on; so does an update of its own that can never be finished.
        Fresh(round);
        Tree expected = testsupport::TreeOf(fixture());
        bool held = false, stuck = false;
        for (const auto& c : round) {
            if (c.folder.empty()) expected = testsupport::Expected(expected, c);
            held = held ||
                   (c.folder.empty() && c.set != "replace" && c.outcome == ForgedLeftover::Outcome::Refused);
            stuck = stuck || StopsUpdate(c);
        }
        const int updated = Run("update_test_installer");
        const std::string told = TempFolder::Read(said());
        if (held || stuck) {
            EXPECT_EQ(updated, PatchInstaller::kExitTargetFailed) << told;
            EXPECT_NE(told.find(stuck ? ".replace.journal\""
                                      : ".journal\" in the game's folder is a damaged record"),
                      std::string::npos)
                << told;
            EXPECT_NE(told.find(stuck ? "Remove the hidden file" : "Remove it"), std::string::npos) << told;
        } else {
            EXPECT_EQ(updated, PatchInstaller::kExitSuccess) << told;
        }
        Tree now = testsupport::TreeOf(fixture());
        Forget(now, updateWrites);
        Forget(expected, updateWrites);
        EXPECT_EQ(testsupport::Differences(now, expected), "") << "Update";
    }
}

// A leftover that holds the game's files back names itself and the way on to the player, and the
// way on works: an earlier update's journal naming a file it added without sums (the player changed
// that file since) stops the start by name and takes nothing out, and with it removed the game
// starts on the player's file and the update goes in; another set's damaged journal at the root
// holds Update and Patchrunner back by name, and with it removed both go on; a stage set of a
// folder whose kept copy is a link is named at every start with the way on, and with its journal
// removed the next start says nothing of it.
TEST_F(ForgedLeftoversRun, EachLeftoverThatHoldsFilesBackNamesTheWayOnAndTheWayOnWorks) {
    const auto hex = [](const std::string& text) {
        static const char digits[] = "0123456789abcdef";
        std::string out = "x";
        for (const unsigned char c : text)
            out += std::string{digits[c >> 4], digits[c & 15]};
        return out;
    };
    {
        SCOPED_TRACE("an earlier update's journal naming general.ini added, without sums");
        ForgedLeftover earlier;
        earlier.set = "replace";
        earlier.text = "replace-set 1\nstate replacing\nfile 0 " + hex("general.ini") + " " +
                       hex(".general.ini.update") + " " + hex(".general.ini.old") + "\n";
        // The player's own copy of the table: a file of its own, whatever it holds.
        Fresh({});
        const std::string table = TempFolder::Read(game() / "general.ini");
        ASSERT_FALSE(table.empty());
        earlier.plant = {{"game/general.ini", table}};
        Fresh({earlier});
        ASSERT_EQ(fs::hard_link_count(game() / "general.ini"), 1u);
        EXPECT_EQ(Run("Kardol"), 3) << TempFolder::Read(said());
        EXPECT_NE(TempFolder::Read(said()).find("Remove the hidden file .replace.journal"), std::string::npos)
            << TempFolder::Read(said());
        EXPECT_EQ(TempFolder::Read(game() / "general.ini"), table);
        fs::remove(game() / ".replace.journal");
        EXPECT_EQ(Run("Kardol"), 0) << TempFolder::Read(said());
        EXPECT_EQ(TempFolder::Read(game() / "general.ini"), table);
        EXPECT_EQ(fs::hard_link_count(game() / "general.ini"), 1u) << "the player's own file";
        EXPECT_EQ(Run("update_test_installer"), PatchInstaller::kExitSuccess) << TempFolder::Read(said());
        EXPECT_NE(TempFolder::Read(game() / "general.ini"), table) << "the update went in";
    }
    {
        SCOPED_TRACE("another set's damaged journal at the root");
        ForgedLeftover junk;
        junk.set = "foo";
        junk.text = "garbage\n";
        Fresh({junk});
        const fs::path evt = game() / "stage11.evt", ini = game() / "general.ini";
        const std::string evtBefore = fs::exists(evt) ? TempFolder::Read(evt) : "(none)";
        const std::string iniBefore = TempFolder::Read(ini);
        EXPECT_EQ(Run("update_test_installer"), PatchInstaller::kExitTargetFailed);
        const std::string told = TempFolder::Read(said());
        EXPECT_NE(told.find("/.foo.journal\" in the game's folder is a damaged record"), std::string::npos)
            << told;
        EXPECT_NE(told.find("Remove it (the files it names stay as they are now), then run Update again"),
                  std::string::npos)
            << told;
        EXPECT_EQ(RunPatchrunnerWithAFile(), 1) << TempFolder::Read(said());
        const std::string logged = TempFolder::Read(game() / "Error.lst");
        EXPECT_NE(logged.find("Remove File"), std::string::npos) << logged;
        EXPECT_NE(logged.find(".foo.journal"), std::string::npos) << logged;
        EXPECT_EQ(fs::exists(evt) ? TempFolder::Read(evt) : "(none)", evtBefore) << "no game file replaced";
        EXPECT_EQ(TempFolder::Read(ini), iniBefore) << "no game file replaced";
        fs::remove(game() / ".foo.journal");
        EXPECT_EQ(RunPatchrunnerWithAFile(), 0) << TempFolder::Read(said());
        EXPECT_EQ(TempFolder::Read(game() / "stage11.evt"), std::string(1500, 7));
        EXPECT_EQ(Run("update_test_installer"), PatchInstaller::kExitSuccess) << TempFolder::Read(said());
    }
    {
        SCOPED_TRACE("a stage set of a folder whose kept copy is a link");
        ForgedLeftover linked;
        linked.folder = "maps";
        linked.set = "mine";
        linked.text = "replace-set 1\nstate replacing\nscratch " + hex(".mine.new-files") + " " +
                      hex(".mine.old-files") + "\nfile 1 " + hex("mine.stg") + " " +
                      hex(".mine.new-files/mine.stg") + " " + hex(".mine.old-files/mine.stg") + "\n";
        linked.plant = {{"game/maps/mine.stg", "the player's new stage"},
                        {"game/maps/.mine.old-files/mine.stg", "(link)outside/c1"}};
        Fresh({linked});
        for (int start = 0; start < 2; ++start) {
            EXPECT_EQ(Run("Kardol"), 0) << TempFolder::Read(said());
            EXPECT_TRUE(NamedToRemove(TempFolder::Read(said()), linked)) << TempFolder::Read(said());
        }
        EXPECT_EQ(TempFolder::Read(game() / "maps" / "mine.stg"), "the player's new stage");
        EXPECT_EQ(TempFolder::Read(fixture() / "outside" / "c1"), "outside c1");
        fs::remove(game() / "maps" / ".mine.journal");
        EXPECT_EQ(Run("Kardol"), 0) << TempFolder::Read(said());
        EXPECT_EQ(TempFolder::Read(said()).find("mine.journal"), std::string::npos)
            << TempFolder::Read(said());
        EXPECT_EQ(TempFolder::Read(game() / "maps" / "mine.stg"), "the player's new stage");
    }
}

} // namespace
