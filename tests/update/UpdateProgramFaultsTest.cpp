#include "FakePatchhost.h"
#include "UpdateTestSupport.h"
#include "platform/AtomicTemps.h"
#include "support/DemoFolderSuite.h"
#include "support/FileFaults.h"
#include "update/installer/PatchInstaller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

using testsupport::TempFolder;
using updatetest::FakePatchhost;
namespace fs = std::filesystem;
namespace ff = testsupport::filefaults;

namespace {

const char kGameKey[] = "Software\\VelmoraII";

// The files a run may change, every hidden or temporary file anywhere in the folder (none is
// wanted once the next start is done), and the game's version.
using State = std::map<std::string, std::string>;

// The real programs on a copy of the demo folder: the installer built with the tests' payload and
// the update client, each under the file fault plan, then the game started (the next start) on the
// folder they left.
class UpdateProgramFaults : public testsupport::DemoFolderSuite<UpdateProgramFaults> {
protected:
    UpdateProgramFaults() : registry_((root_.path() / "registry.ini").string()) {
        fs::create_directories(root_.path() / "run");
    }

    fs::path game() const { return root_.path() / "game"; }

    // A fresh game folder: second names of the demo's files, which every writer here replaces by
    // renaming, never writes through.
    void FreshGame(const std::function<void()>& more = {}) {
        fs::remove_all(game());
        fs::remove(root_.path() / "registry.ini");
        LinkDemoTo(game());
        updatetest::SetText(platform::HKEY_CLASSES_ROOT, kGameKey, "WorkPath", game().string());
        updatetest::SetText(platform::HKEY_CLASSES_ROOT, kGameKey, "GameVersion", "1.01");
        if (more) more();
    }

    State Now(const std::vector<std::string>& files) const {
        State state;
        for (const auto& name : files)
            state[name] = fs::exists(game() / name) ? TempFolder::Read(game() / name) : "(none)";
        for (const auto& e : fs::recursive_directory_iterator(game())) {
            const std::string leaf = e.path().filename().string();
            if (leaf[0] == '.' || platform::IsAtomicTempName(leaf))
                state["(left) " + e.path().lexically_relative(game()).string()] = "";
        }
        state["(version)"] =
            updatetest::GetText(platform::HKEY_CLASSES_ROOT, kGameKey, "GameVersion").value_or("");
        return state;
    }

    // The program under the plan, from the game folder; its exit status, or 137 when it was killed.
    int Run(const std::string& environment, const char* program, const ff::Plan& plan) {
        fs::remove(log());
        const std::string command =
            "cd '" + game().string() + "' && XDG_RUNTIME_DIR='" + (root_.path() / "run").string() +
            "' KARDOL_HEADLESS=1 " + environment + " timeout 60 " + ff::PreloadedUnder(plan, log()) + "'" +
            KARDOL_BINARY_DIR + "/" + program + "' > '" + (root_.path() / "out.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The next start of the game, which finishes what the program left before it reads a file.
    void NextStart() {
        const std::string command = "cd '" + game().string() + "' && XDG_RUNTIME_DIR='" +
                                    (root_.path() / "run").string() +
                                    "' KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                    "KARDOL_FRAMES=2 timeout 120 '" KARDOL_BINARY_DIR "/Kardol' > '" +
                                    (root_.path() / "start.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 124)
            << TempFolder::Read(root_.path() / "start.txt");
    }

    fs::path log() const { return root_.path() / "steps.log"; }

    // A start of the game under the plan (its flushes quick, its steps logged); its exit status,
    // what it said, and the error list it left.
    struct Started {
        int status = -1;
        std::string said, errorList;
    };
    Started StartUnder(const ff::Plan& plan) {
        fs::remove(game() / "Error.lst");
        const std::string command =
            "cd '" + game().string() + "' && XDG_RUNTIME_DIR='" + (root_.path() / "run").string() +
            "' KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
            "KARDOL_FRAMES=2 timeout 120 " +
            ff::PreloadedUnder(plan, root_.path() / "start-steps.log") +
            "'" KARDOL_BINARY_DIR "/Kardol' > '" + (root_.path() / "start.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempFolder::Read(root_.path() / "start.txt"),
                TempFolder::Read(game() / "Error.lst")};
    }

    // The number of the step, among those of its call (or all), that matches.
    static int StepOf(const std::vector<ff::Step>& steps, ff::Call call,
                      const std::function<bool(const ff::Step&)>& match) {
        int n = 0, found = 0;
        for (const auto& s : steps)
            if (call == ff::Call::Any || s.call == call) {
                ++n;
                if (match(s)) found = n;
            }
        return found;
    }
    static std::function<bool(const ff::Step&)> Onto(const std::string& leaf) {
        return [leaf](const ff::Step& s) {
            return s.call == ff::Call::Rename && fs::path(s.to).filename() == leaf;
        };
    }

    struct Case {
        std::string label;
        ff::Fault fault;
        ff::Call call;
        int step, second;
        int error;
        const char* outcome; // "old", "new"
    };

    // Each case: the program's exit code tells which set it left (killed: either), and after the
    // next start the folder holds that set whole, with nothing hidden or temporary left.
    void RunCases(const std::vector<Case>& cases, const std::function<int(const ff::Plan&)>& run,
                  const std::vector<std::string>& files, const State& old, const State& made, int success,
                  int failure) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            ASSERT_GT(c.step, 0);
            ff::Plan plan;
            plan.fault = c.fault;
            plan.call = c.call;
            plan.step = c.step;
            plan.second = c.second;
            plan.error = c.error;
            const int status = run(plan);
            if (c.fault == ff::Fault::Kill)
                EXPECT_EQ(status, 137);
            else
                EXPECT_EQ(status, std::string(c.outcome) == "new" ? success : failure)
                    << TempFolder::Read(root_.path() / "out.txt");
            NextStart();
            EXPECT_EQ(Now(files), std::string(c.outcome) == "new" ? made : old);
        }
    }

    TempFolder root_{TempFolder::Stay};
    updatetest::ScopedRegistry registry_;
};

// Update replaces twelve files of the demo folder and the game's version: two faults in one run
// (a move failing and then a rename back, once or lasting; a move or the version failing, or done
// and told failed, then the putting back refused), a kill, or a commit reported failed after it was
// made. The exit code says which version the run left: 0 the new one, 4 the old one, and the next
// start finds that version whole.
TEST_F(UpdateProgramFaults, TwoFaultsInAnInstallLeaveTheOldVersionOrTheNewOneAfterTheNextStart) {
    std::vector<std::string> files;
    for (const auto& entry : PatchInstaller::kPayload)
        files.push_back(entry.name + 1);
    const auto run = [&](const ff::Plan& plan) {
        FreshGame();
        return Run("", "update_test_installer", plan);
    };
    FreshGame();
    const State old = Now(files);
    ff::Plan count;
    count.fault = ff::Fault::Count;
    ASSERT_EQ(run(count), PatchInstaller::kExitSuccess) << TempFolder::Read(root_.path() / "out.txt");
    const auto steps = ff::ReadLog(log());
    NextStart();
    const State made = Now(files);
    ASSERT_NE(old, made);
    ASSERT_EQ(made.at("(version)"), "2.02T");

    const auto R = ff::Call::Rename;
    const int officers = StepOf(steps, R, Onto("general.ini")), gui = StepOf(steps, R, Onto("Win12.gui"));
    const int last = StepOf(steps, R, Onto("Cg001.wz"));
    const int version = StepOf(steps, R, Onto("registry.ini"));
    const int done = StepOf(steps, R, Onto(".replace.journal"));
    const int doneStep = StepOf(steps, ff::Call::Any, Onto(".replace.journal"));
    ASSERT_TRUE(0 < officers && officers < gui && gui < last && last < version && version < done)
        << steps.size();
    // The demo has general.ini, Win12.gui and Cg001.wz, moved in that order: their old files are
    // renamed back; the payload's other files are new to it.
    const std::vector<Case> cases = {
        {"a move fails, then the first rename back, once", ff::Fault::FailTwo, R, gui, gui + 1, EIO, "old"},
        {"a move fails, then every rename back", ff::Fault::FailTwoLasting, R, gui, gui + 1, EIO, "old"},
        {"the last move fails, then the second rename back on", ff::Fault::FailTwoLasting, R, last, last + 2,
         EIO, "old"},
        {"the last move fails as across file systems, then the first rename back", ff::Fault::FailTwo, R,
         last, last + 1, EXDEV, "old"},
        {"a move done and told failed, then every rename", ff::Fault::Lie, R, officers, officers + 1, EIO,
         "old"},
        {"the version fails, then the first rename back", ff::Fault::FailTwo, R, version, version + 1, EIO,
         "old"},
        {"the commit done and told failed", ff::Fault::Lie, R, done, 0, EIO, "new"},
        {"the commit done and told failed, then every step", ff::Fault::Lie, ff::Call::Any, doneStep,
         doneStep + 1, EIO, "new"},
        {"killed before a move", ff::Fault::Kill, R, officers, 0, EIO, "old"},
        {"killed while the commit is written", ff::Fault::Kill, ff::Call::Any, doneStep - 1, 0, EIO, "old"},
        {"killed after the commit", ff::Fault::Kill, ff::Call::Any, doneStep + 1, 0, EIO, "new"},
    };
    RunCases(cases, run, files, old, made, PatchInstaller::kExitSuccess, PatchInstaller::kExitTargetFailed);
}

// An install whose put-back the disk refuses through the next start too leaves the game folder half
// old, half new: that start tells the player which file waits and what comes of it, in a box and in
// "Error.lst", and ends without playing; once the disk lets it, the start after puts the old files
// back and plays. A journal of the install that cannot be read stops the start the same way, by its
// name, until the update is installed again.
TEST_F(UpdateProgramFaults, AStartWhileAnInstallsOldFilesWaitSaysSoAndDoesNotPlay) {
    std::vector<std::string> files;
    for (const auto& entry : PatchInstaller::kPayload)
        files.push_back(entry.name + 1);
    FreshGame();
    const State old = Now(files);
    ff::Plan count;
    count.fault = ff::Fault::Count;
    ASSERT_EQ(Run("", "update_test_installer", count), PatchInstaller::kExitSuccess);
    const auto R = ff::Call::Rename;
    const int gui = StepOf(ff::ReadLog(log()), R, Onto("Win12.gui"));
    NextStart();
    const State made = Now(files);

    FreshGame();
    ff::Plan twice;
    twice.fault = ff::Fault::FailTwoLasting;
    twice.call = R;
    twice.step = gui;
    twice.second = gui + 1;
    ASSERT_EQ(Run("", "update_test_installer", twice), PatchInstaller::kExitTargetFailed);
    ff::Plan refused;
    refused.fault = ff::Fault::FailFrom;
    refused.call = R;
    refused.step = 1;
    refused.under = (game() / ".general.ini.old").string();
    const Started waiting = StartUnder(refused);
    EXPECT_EQ(waiting.status, 3) << waiting.said;
    EXPECT_NE(waiting.said.find("An update of the game's files could not be finished: general.ini could not "
                                "be put back yet"),
              std::string::npos)
        << waiting.said;
    EXPECT_NE(waiting.errorList.find("\ngeneral.ini,cannot be put back,"), std::string::npos)
        << waiting.errorList;
    const Started back = StartUnder(ff::Plan{});
    EXPECT_EQ(back.status, 0) << back.said;
    EXPECT_EQ(Now(files), old);

    TempFolder::Write(game() / ".replace.journal", "not a journal");
    const Started damaged = StartUnder(ff::Plan{});
    EXPECT_EQ(damaged.status, 3) << damaged.said;
    EXPECT_NE(damaged.said.find("The record of an update of the game's files, .replace.journal, is damaged"),
              std::string::npos)
        << damaged.said;
    EXPECT_NE(damaged.errorList.find("\n.replace.journal,cannot be read,"), std::string::npos)
        << damaged.errorList;
    ASSERT_EQ(Run("", "update_test_installer", ff::Plan{}), PatchInstaller::kExitSuccess);
    // The tests' payload is no game the demo plays; the start only has to find no update waiting.
    const Started installed = StartUnder(ff::Plan{});
    EXPECT_EQ(installed.said.find("update of the game's files"), std::string::npos) << installed.said;
    EXPECT_EQ(Now(files), made);
}

// An install cut off while its old files were put back, whose kept copy of general.ini has since
// become a folder: that old file can never come back. The start and Update name the hidden journal
// to remove, and once it is removed the update installs over the files as they are.
TEST_F(UpdateProgramFaults, AnInstallWhoseOldFileCanNeverComeBackNamesTheJournalToRemove) {
    std::vector<std::string> files;
    for (const auto& entry : PatchInstaller::kPayload)
        files.push_back(entry.name + 1);
    FreshGame();
    ff::Plan count;
    count.fault = ff::Fault::Count;
    ASSERT_EQ(Run("", "update_test_installer", count), PatchInstaller::kExitSuccess);
    const auto R = ff::Call::Rename;
    const int gui = StepOf(ff::ReadLog(log()), R, Onto("Win12.gui"));
    NextStart();
    const State made = Now(files);

    FreshGame();
    ff::Plan twice;
    twice.fault = ff::Fault::FailTwoLasting;
    twice.call = R;
    twice.step = gui;
    twice.second = gui + 1;
    ASSERT_EQ(Run("", "update_test_installer", twice), PatchInstaller::kExitTargetFailed);
    ASSERT_TRUE(fs::is_regular_file(game() / ".general.ini.old"));
    fs::remove(game() / ".general.ini.old");
    TempFolder::Write(game() / ".general.ini.old" / "inner.txt", "not the update's");

    const Started stuck = StartUnder(ff::Plan{});
    EXPECT_EQ(stuck.status, 3) << stuck.said;
    EXPECT_NE(stuck.said.find("general.ini can never be put back"), std::string::npos) << stuck.said;
    EXPECT_NE(stuck.said.find("Remove the hidden file .replace.journal"), std::string::npos) << stuck.said;
    EXPECT_EQ(Run("", "update_test_installer", ff::Plan{}), PatchInstaller::kExitTargetFailed);
    const std::string told = TempFolder::Read(root_.path() / "out.txt");
    EXPECT_NE(told.find("Remove the hidden file \"" + (game() / ".replace.journal").string()),
              std::string::npos)
        << told;
    {
        // Patchrunner, with a file to update, fails and logs the same journal to remove.
        fs::remove(game() / "Error.lst");
        FakePatchhost server;
        server.AddFile(FakePatchhost::PlainFile("stage11.evt", std::vector<uint8_t>(1500, 7)));
        server.Start();
        EXPECT_EQ(Run("KARDOL_LOOPBACK_ONLY=1 KARDOL_UPDATE_PORT=" + std::to_string(server.Port()),
                      "Patchrunner", ff::Plan{}),
                  1);
        const std::string logged = TempFolder::Read(game() / "Error.lst");
        EXPECT_NE(logged.find("Remove File"), std::string::npos) << logged;
        EXPECT_NE(logged.find(".replace.journal"), std::string::npos) << logged;
    }

    // The way the box names works.
    fs::remove(game() / ".replace.journal");
    ASSERT_EQ(Run("", "update_test_installer", ff::Plan{}), PatchInstaller::kExitSuccess)
        << TempFolder::Read(root_.path() / "out.txt");
    const Started installed = StartUnder(ff::Plan{});
    EXPECT_EQ(installed.said.find("update of the game's files"), std::string::npos) << installed.said;
    EXPECT_EQ(Now(files), made);
}

// A folder standing at the update's journal is no journal: the start stops naming it and what to do,
// Update removes nothing it did not make (the folder stays, the install is refused by its name), and
// once the player removes it the update installs.
TEST_F(UpdateProgramFaults, AFolderAtTheUpdatesJournalIsNamedAndRemovingItIsTheWay) {
    FreshGame();
    TempFolder::Write(game() / ".replace.journal" / "inner.txt", "the player's");
    const Started stopped = StartUnder(ff::Plan{});
    EXPECT_EQ(stopped.status, 3) << stopped.said;
    EXPECT_NE(stopped.said.find(".replace.journal, is not a file an update wrote"), std::string::npos)
        << stopped.said;
    EXPECT_NE(stopped.errorList.find("\n.replace.journal,cannot be read,"), std::string::npos)
        << stopped.errorList;
    EXPECT_EQ(Run("", "update_test_installer", ff::Plan{}), PatchInstaller::kExitTargetFailed);
    EXPECT_EQ(TempFolder::Read(game() / ".replace.journal" / "inner.txt"), "the player's");
    fs::remove_all(game() / ".replace.journal");
    EXPECT_EQ(Run("", "update_test_installer", ff::Plan{}), PatchInstaller::kExitSuccess)
        << TempFolder::Read(root_.path() / "out.txt");
}

// Patchrunner receives two files that replace the demo's and one it adds, from the stand-in
// server: the same faults leave the old files or the new ones after the next start, and its exit
// code (0 or 1, "Data Update Failed") says which.
TEST_F(UpdateProgramFaults, TwoFaultsInAnUpdateLeaveTheOldFilesOrTheNewOnesAfterTheNextStart) {
    const std::vector<std::string> files = {"general.ini", "stage11.evt", "new.spr"};
    std::map<std::string, std::vector<uint8_t>> served;
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<uint8_t> bytes(1500 + 700 * i);
        for (size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = uint8_t((b * 31 + i * 7) & 0xFF);
        served[files[i]] = bytes;
    }
    const auto run = [&](const ff::Plan& plan) {
        FreshGame([&] { TempFolder::Write(game() / "UpDate.Ini", "[Update]\r\nIPAddress=127.0.0.1\r\n"); });
        FakePatchhost server;
        for (const auto& name : files)
            server.AddFile(FakePatchhost::PlainFile(name, served[name]));
        server.Start();
        return Run("KARDOL_LOOPBACK_ONLY=1 KARDOL_UPDATE_PORT=" + std::to_string(server.Port()),
                   "Patchrunner", plan);
    };
    FreshGame();
    State old = Now(files);
    ff::Plan count;
    count.fault = ff::Fault::Count;
    ASSERT_EQ(run(count), 0) << TempFolder::Read(root_.path() / "out.txt");
    const auto steps = ff::ReadLog(log());
    NextStart();
    const State made = Now(files);
    ASSERT_NE(old, made);

    const auto R = ff::Call::Rename;
    const int first = StepOf(steps, R, Onto("general.ini")), second = StepOf(steps, R, Onto("stage11.evt"));
    const int added = StepOf(steps, R, Onto("new.spr"));
    const int done = StepOf(steps, R, Onto(".replace.journal"));
    const int doneStep = StepOf(steps, ff::Call::Any, Onto(".replace.journal"));
    ASSERT_TRUE(first < second && second < added && added < done);
    const std::vector<Case> cases = {
        {"a move fails, then the rename back, once", ff::Fault::FailTwo, R, second, second + 1, EIO, "old"},
        {"a move fails, then every rename back", ff::Fault::FailTwoLasting, R, added, added + 1, EIO, "old"},
        {"a move fails as across file systems, then the rename back", ff::Fault::FailTwo, R, added, added + 1,
         EXDEV, "old"},
        {"a move done and told failed, then every rename", ff::Fault::Lie, R, second, second + 1, EIO, "old"},
        {"the commit done and told failed, then every step", ff::Fault::Lie, ff::Call::Any, doneStep,
         doneStep + 1, EIO, "new"},
        {"killed before a move", ff::Fault::Kill, R, added, 0, EIO, "old"},
        {"killed after the commit", ff::Fault::Kill, ff::Call::Any, doneStep + 1, 0, EIO, "new"},
    };
    RunCases(cases, run, files, old, made, 0, 1);
}

} // namespace
