#include "update/installer/PatchInstaller.h"
#include "UpdateTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceSet.h"
#include "support/FileFaults.h"
#include "tests/support/seams/MessageBoxSeams.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testsupport::TempFolder;
using updatetest::GetText;
using updatetest::KeyExists;
using updatetest::SetText;
namespace fs = std::filesystem;

namespace {

const char kGameKey[] = "Software\\VelmoraII";
const char kClientKey[] = "Software\\Kardol";
// "版本 2.02T 已更新成功!!"
const char kDone[] = "\xAA\xA9\xA5\xBB 2.02T \xA4w\xA7\xF3\xB7s\xA6\xA8\xA5\\!!";

std::string PayloadBytes(const std::string& name) {
    return TempFolder::Read(fs::path(KARDOL_UPDATE_TEST_PAYLOAD) / name);
}

class PatchInstallerTest : public ::testing::Test {
protected:
    PatchInstallerTest() : registry_((folder_.path() / "registry.ini").string()) {
        fs::create_directory(game());
        TakeShownMessageBoxes();
    }

    fs::path game() const { return folder_.path() / "game"; }
    void Install() { SetText(HKEY_CLASSES_ROOT, kGameKey, "WorkPath", game().string()); }

    // The one box of the run, checked for its caption.
    std::string Shown() {
        const auto boxes = TakeShownMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (boxes.empty()) return {};
        EXPECT_EQ(boxes[0].caption, PatchInstaller::kCaption);
        return boxes[0].text;
    }

    TempFolder folder_;
    updatetest::ScopedRegistry registry_;
};

TEST_F(PatchInstallerTest, WithoutTheInstallationNothingIsWritten) {
    EXPECT_EQ(PatchInstaller::InstallerMain(), PatchInstaller::kExitNotInstalled);
    EXPECT_EQ(Shown(), PatchInstaller::kNotInstalled);
    EXPECT_TRUE(fs::is_empty(game()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kClientKey));
}

TEST_F(PatchInstallerTest, RegistryStartStatesGiveTheirValues) {
    struct Case {
        const char* label;
        bool clientKey;
        const char* runFilename; // null: absent
    };
    const Case cases[] = {
        {"client key missing", false, nullptr},
        {"client path absent", true, nullptr},
        {"client path present", true, "/elsewhere/Patchrunner.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(folder_.path() / "registry.ini");
        Install();
        if (c.clientKey) SetText(HKEY_LOCAL_MACHINE, kClientKey, "Other", "x");
        if (c.runFilename) SetText(HKEY_LOCAL_MACHINE, kClientKey, "RunFilename", c.runFilename);

        EXPECT_EQ(PatchInstaller::InstallerMain(), PatchInstaller::kExitSuccess);
        EXPECT_EQ(Shown(), kDone);
        EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, kGameKey, "GameVersion"), "2.02T");
        EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kClientKey, "GameVersion"), "2.02T");
        if (c.runFilename) {
            EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kClientKey, "RunFilename"), c.runFilename);
            EXPECT_FALSE(GetText(HKEY_LOCAL_MACHINE, kClientKey, "DestDir"));
        } else {
            EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kClientKey, "RunFilename"),
                      game().string() + "\\Patchrunner.exe");
            EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kClientKey, "DestDir"), game().string());
        }
        for (const auto& entry : PatchInstaller::kPayload) {
            const std::string name = entry.name + 1;
            EXPECT_EQ(TempFolder::Read(game() / name), PayloadBytes(name)) << name;
        }
    }
}

TEST_F(PatchInstallerTest, ExistingFilesAreReplacedAndProgramsStayRunnable) {
    Install();
    // An older copy of another case, read-only, and the game program with its execute bit.
    TempFolder::Write(game() / "STAGE21.EVT", "old stage events, longer than the new ones");
    fs::permissions(game() / "STAGE21.EVT", fs::perms::owner_read, fs::perm_options::replace);
    TempFolder::Write(game() / "Kardol.exe", "old program");
    fs::permissions(game() / "Kardol.exe", fs::perms::owner_all, fs::perm_options::replace);

    EXPECT_EQ(PatchInstaller::InstallerMain(), PatchInstaller::kExitSuccess);
    EXPECT_EQ(Shown(), kDone);
    EXPECT_EQ(TempFolder::Read(game() / "STAGE21.EVT"), PayloadBytes("stage21.evt"));
    EXPECT_FALSE(fs::exists(game() / "stage21.evt") &&
                 !fs::equivalent(game() / "stage21.evt", game() / "STAGE21.EVT"));
    EXPECT_EQ(TempFolder::Read(game() / "Kardol.exe"), PayloadBytes("Kardol.exe"));
    const auto exec = fs::perms::owner_exec;
    EXPECT_NE(fs::status(game() / "Kardol.exe").permissions() & exec, fs::perms::none);
    EXPECT_NE(fs::status(game() / "Patchrunner.exe").permissions() & exec, fs::perms::none);
    EXPECT_EQ(fs::status(game() / "Win12.gui").permissions() & exec, fs::perms::none);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(game()), fs::directory_iterator()), 12);
}

TEST_F(PatchInstallerTest, AFailedTargetReplacesNothingAndKeepsTheOldVersion) {
    struct Case {
        const char* label;
        bool missingFolder;
    };
    for (const Case c : {Case{"a folder in a file's place", false}, Case{"game folder missing", true}}) {
        SCOPED_TRACE(c.label);
        fs::remove(folder_.path() / "registry.ini");
        fs::remove_all(game());
        Install();
        SetText(HKEY_CLASSES_ROOT, kGameKey, "GameVersion", "1.01");
        if (c.missingFolder) {
            SetText(HKEY_CLASSES_ROOT, kGameKey, "WorkPath", (folder_.path() / "gone").string());
        } else {
            fs::create_directories(game() / "Win12.gui");
            TempFolder::Write(game() / "Kardol.exe", "old program");
        }

        EXPECT_EQ(PatchInstaller::InstallerMain(), PatchInstaller::kExitTargetFailed);
        EXPECT_EQ(Shown(), PatchInstaller::kTargetError);
        EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, kGameKey, "GameVersion"), "1.01");
        // The client's key takes the version before the files are tried; the game's keeps its own.
        EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kClientKey, "GameVersion"), "2.02T");
        if (!c.missingFolder) {
            EXPECT_EQ(TempFolder::Read(game() / "Kardol.exe"), "old program");
            EXPECT_EQ(std::distance(fs::directory_iterator(game()), fs::directory_iterator()), 2);
        }
    }
}

// The game folder and its version as a whole: every file (hidden ones too) with its bytes, and the
// game's version record.
using FolderState = std::map<std::string, std::string>;

FolderState StateOf(const fs::path& folder) {
    FolderState state;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (!e.is_directory())
            state[e.path().lexically_relative(folder).string()] = TempFolder::Read(e.path());
    state["(version)"] = GetText(HKEY_CLASSES_ROOT, kGameKey, "GameVersion").value_or("(none)");
    return state;
}

// An installed game of the old version: some of the payload's files in an older form, read-only
// or runnable, the others not there yet, and a file the payload does not carry.
class InterruptedInstallTest : public PatchInstallerTest {
protected:
    void OldGame() {
        fs::remove_all(game());
        fs::create_directory(game());
        fs::remove(folder_.path() / "registry.ini");
        Install();
        SetText(HKEY_CLASSES_ROOT, kGameKey, "GameVersion", "1.01");
        TempFolder::Write(game() / "Kardol.exe", "old program");
        fs::permissions(game() / "Kardol.exe", fs::perms::owner_all, fs::perm_options::replace);
        TempFolder::Write(game() / "STAGE21.EVT", "old stage events, longer than the new ones");
        fs::permissions(game() / "STAGE21.EVT", fs::perms::owner_read, fs::perm_options::replace);
        TempFolder::Write(game() / "general.ini", "old officers");
        TempFolder::Write(game() / "Cg001.wz", "old parameters");
        TempFolder::Write(game() / "Save" / "dynasty1.age", "a saved game");
    }

    void SetUp() override {
        testsupport::filefaults::SkipDiskWaits(true);
        OldGame();
        old_ = StateOf(game());
        EXPECT_EQ(PatchInstaller::InstallerMain(), PatchInstaller::kExitSuccess);
        TakeShownMessageBoxes();
        new_ = StateOf(game());
        ASSERT_NE(old_, new_);
        ASSERT_EQ(new_["(version)"], "2.02T");
    }

    // Old whole or new whole; which, the caller says when it knows.
    void ExpectOldOrNew(const char* expected) {
        const FolderState now = StateOf(game());
        const bool isOld = now == old_, isNew = now == new_;
        EXPECT_TRUE(isOld || isNew) << "a mixture of the two versions, or files left behind";
        if (std::string(expected) == "old") EXPECT_TRUE(isOld);
        if (std::string(expected) == "new") EXPECT_TRUE(isNew);
        if (!isOld && !isNew) {
            for (const auto& [name, bytes] : now)
                ADD_FAILURE() << name
                              << (old_.count(name) && old_[name] == bytes   ? " old"
                                  : new_.count(name) && new_[name] == bytes ? " new"
                                                                            : " neither");
        }
    }

    void TearDown() override { testsupport::filefaults::SkipDiskWaits(false); }

    FolderState old_, new_;
};

// The installer killed at each step that changes the disk: the next start puts the old version
// back whole (files and version record), or finds the new one whole once the version is in.
TEST_F(InterruptedInstallTest, AKillAtAnyStepLeavesTheOldVersionWholeOrTheNewOne) {
    using namespace testsupport::filefaults;
    int kills = 0;
    bool mixedBeforeTheStart = false;
    for (int step = 1; step <= 200; ++step) {
        SCOPED_TRACE("killed before disk step " + std::to_string(step));
        OldGame();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Arm(Fault::Kill, step);
            _exit(PatchInstaller::InstallerMain() == PatchInstaller::kExitSuccess ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!WIFSIGNALED(status)) {
            // Fewer steps than this: the run went to its end.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            ExpectOldOrNew("new");
            break;
        }
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
        ++kills;
        const FolderState cut = StateOf(game());
        mixedBeforeTheStart |= cut != old_ && cut != new_;
        platform::RecoverReplaceSet(game()); // what the next start of any of the programs does first
        ExpectOldOrNew("either");
    }
    // Each file is kept, flushed and renamed: many steps, some of them in the middle of the set.
    EXPECT_GE(kills, 36);
    EXPECT_TRUE(mixedBeforeTheStart);
}

// A disk step that fails (alone, or with every one after it, the putting back too): the installer
// says so and, by the next start, the old version is whole; a run that says it succeeded leaves
// the new one.
TEST_F(InterruptedInstallTest, AFailedStepLeavesTheOldVersionWholeOrTheNewOne) {
    using namespace testsupport::filefaults;
    for (const Fault fault : {Fault::FailOne, Fault::FailFrom}) {
        int failures = 0;
        for (int step = 1; step <= 200; ++step) {
            SCOPED_TRACE((fault == Fault::FailOne ? "disk step failing: " : "disk steps failing from: ") +
                         std::to_string(step));
            OldGame();
            int result = 0;
            int steps = 0;
            {
                Scoped faults(fault, step);
                result = PatchInstaller::InstallerMain();
                steps = Steps();
            }
            const auto boxes = TakeShownMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            if (steps < step) {
                EXPECT_EQ(result, PatchInstaller::kExitSuccess);
                ExpectOldOrNew("new");
                break;
            }
            if (result != PatchInstaller::kExitSuccess) {
                ++failures;
                EXPECT_EQ(result, PatchInstaller::kExitTargetFailed);
                EXPECT_EQ(boxes[0].text, PatchInstaller::kTargetError);
            }
            // What a disk that refused every step after the failure left undone (putting the old
            // files back, or dropping the kept copies) the next start does.
            platform::RecoverReplaceSet(game());
            ExpectOldOrNew(result == PatchInstaller::kExitSuccess ? "new" : "old");
        }
        EXPECT_GE(failures, 30);
    }
}

// The installer killed with half of its files in place: the game started next, before it reads any
// of them, puts the old version back whole, and nothing a killed write left stays.
TEST_F(InterruptedInstallTest, TheGameStartedAfterAKilledInstallHasTheOldVersionBack) {
    using namespace testsupport::filefaults;
    bool mixed = false;
    for (int step = 1; step <= 200 && !mixed; ++step) {
        OldGame();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Arm(Fault::Kill, step, Call::Rename);
            _exit(PatchInstaller::InstallerMain() == PatchInstaller::kExitSuccess ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "no kill left the folder half replaced";
        const FolderState cut = StateOf(game());
        mixed = cut != old_ && cut != new_ && cut.count("Kardol.exe") &&
                cut.at("Kardol.exe") != old_["Kardol.exe"];
    }
    ASSERT_TRUE(mixed);
    // Temporary files of writes killed in the game folder and in Save go at the start too.
    TempFolder::Write(game() / ".general.ini.unfinished-Zz9Yx8", "cut off");
    TempFolder::Write(game() / "Save" / ".dynasty1.age.unfinished-Ab12Cd", "cut off");
    const fs::path run = folder_.path() / "run";
    fs::create_directories(run);
    const std::string command =
        "cd " + game().string() + " && XDG_RUNTIME_DIR=" + run.string() +
        " KARDOL_REGISTRY=" + (folder_.path() / "registry.ini").string() +
        " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_FRAMES=2 "
        "timeout 120 " KARDOL_BINARY_DIR "/Kardol > " +
        (run / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(WEXITSTATUS(status), 124) << TempFolder::Read(run / "out.txt");
    // The game may add its own log beside the files; the rest is the old version.
    FolderState now = StateOf(game());
    now.erase("Error.lst");
    EXPECT_EQ(now, old_);
}

} // namespace
