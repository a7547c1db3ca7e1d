// The editor's Save by its menus in the real program, on a copy of the demo folder, under the file
// fault plan: one step failing, every step from one on, two faults, a commit done and reported
// failed, a kill, and a stage in a folder that is another disk. After each: what the editor said,
// the stage's files right away, and after the next start the old set or the new one (the one the
// editor said), nothing left beside it, and a Save that works.
#include "PlayerRun.h"

#include "platform/AtomicTemps.h"
#include "support/DemoFolderSuite.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace ff = testsupport::filefaults;
using testsupport::TempFolder;
using Files = std::map<std::string, std::string>;

// The menu's items at the window's points, and the file picker answered by typing.
constexpr const char* kOpenStage = "20:click 22,8;30:click 30,43"; // 檔案 > 開啟舊檔
constexpr const char* kSave = "20:click 22,8;30:click 30,59";      // 檔案 > Save

std::string Pick(const std::string& name) {
    return "await picker=1;await typing=1;0:text " + name + ";0:key 13;await picker=0";
}

// What one editor run did: what its box said (empty when none came), and how it ended.
struct Saved {
    std::string said;
    bool killed = false;
};

class EditorSaveFaults : public testsupport::DemoFolderSuite<EditorSaveFaults> {
protected:
    fs::path game() const { return root_.path() / "game"; }
    fs::path log() const { return root_.path() / "steps.log"; }
    fs::path stageFolder() const { return sub_ ? game() / "sub" : game(); }

    // A fresh game folder: second names of the demo's files, which every writer here replaces by
    // renaming; with `sub`, the stage's set copied into a folder of its own.
    void FreshGame(bool sub) {
        sub_ = sub;
        fs::remove_all(game());
        LinkDemoTo(game());
        if (sub) {
            fs::create_directory(game() / "sub");
            for (const auto& e : fs::directory_iterator(game()))
                if (e.path().stem() == "stage05")
                    fs::copy_file(e.path(), game() / "sub" / e.path().filename());
        }
    }

    // The stage's files in its folder.
    Files Set() const {
        Files files;
        for (const auto& e : fs::directory_iterator(stageFolder()))
            if (e.path().stem() == "stage05" && e.is_regular_file())
                files[e.path().filename().string()] = TempFolder::Read(e.path());
        return files;
    }
    // What a save or a kill left anywhere in the game folder: hidden or temporary names.
    std::vector<std::string> Left() const {
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(game())) {
            const std::string leaf = e.path().filename().string();
            if (leaf[0] == '.' || leaf[0] == '~' || platform::IsAtomicTempName(leaf))
                left.push_back(e.path().lexically_relative(game()).string());
        }
        return left;
    }

    // The editor started in the game folder under the plan: the stage opened, stamped with '_' and
    // saved by the menu; the box that follows read from the census and answered. The program is
    // then told to end, which saves nothing more.
    Saved SaveUnder(const ff::Plan& plan) {
        fs::remove(log());
        const fs::path said = root_.path() / "said.bmp", done = root_.path() / "done.bmp";
        for (const fs::path& f : {said, done})
            fs::remove(f.string() + ".txt");
        const std::string stage = sub_ ? "sub/stage05.stg" : "stage05.stg";
        const std::string script = "await scene=0;10:click 400,526;await mode=1;" + std::string(kOpenStage) +
                                   ";" + Pick(stage) + ";20:move 400,300;20:text _;" + kSave +
                                   ";await box=1;0:dump " + said.string() + ";0:key 13;await box=0;10:dump " +
                                   done.string();
        ff::Plan p = plan;
        p.under = game().string();
        if (sub_ && p.mount.empty() && mounted_) p.mount = (game() / "sub").string();
        const std::string command =
            "cd '" + game().string() + "' && exec env XDG_RUNTIME_DIR='" + (root_.path() / "run").string() +
            "' KARDOL_REGISTRY='" + (root_.path() / "registry.ini").string() +
            "' KARDOL_EDITOR=1 KARDOL_PACED=1 KARDOL_SEED=7 KARDOL_HEADLESS=0 SDL_VIDEODRIVER=dummy "
            "SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy KARDOL_FRAMES=0 KARDOL_INPUT='" +
            script + "' " + ff::PreloadedUnder(p, log()) + "'" KARDOL_BINARY_DIR "/Kardol' > '" +
            (root_.path() / "editor.txt").string() + "' 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return {};
        Saved result;
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 240 * 20 && !ended; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            if (fs::exists(done.string() + ".txt")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            kill(pid, fs::exists(done.string() + ".txt") ? SIGTERM : SIGKILL);
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the told end\n"
                << TempFolder::Read(root_.path() / "editor.txt");
        }
        result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (fs::exists(said.string() + ".txt")) result.said = player::Census(said.string() + ".txt").box;
        return result;
    }

    // The next start of the game, which finishes what the editor left before it reads a file.
    void NextStart() {
        const std::string command = "cd '" + game().string() + "' && XDG_RUNTIME_DIR='" +
                                    (root_.path() / "run").string() + "' KARDOL_REGISTRY='" +
                                    (root_.path() / "registry.ini").string() +
                                    "' KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                    "KARDOL_FRAMES=2 timeout 120 '" KARDOL_BINARY_DIR "/Kardol' > '" +
                                    (root_.path() / "start.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << TempFolder::Read(root_.path() / "start.txt");
    }

    // The step numbers of the reference save's log: counted among every step, or among renames.
    struct Steps {
        std::vector<int> moves, moveRenames; // the renames that move a file of the set in
        int commit = 0, commitRename = 0;    // the done journal put in place
    };
    static Steps Find(const std::vector<ff::Step>& log) {
        Steps s;
        int renames = 0;
        for (int i = 0; i < int(log.size()); ++i) {
            const ff::Step& step = log[size_t(i)];
            if (step.call != ff::Call::Rename) continue;
            ++renames;
            const fs::path from(step.path), to(step.to);
            if (from.parent_path().filename() == ".stage05.new-files" &&
                to.parent_path().filename() != ".stage05.new-files") {
                s.moves.push_back(i + 1);
                s.moveRenames.push_back(renames);
            }
            if (to.filename() == ".stage05.journal") {
                s.commit = i + 1;
                s.commitRename = renames;
            }
        }
        return s;
    }

    struct Case {
        std::string label;
        ff::Fault fault;
        ff::Call call;
        int step, second;
        int error;
        const char* said;   // "ok", "failed", or "" when killed
        const char* result; // "old" or "new"
        // That set is whole at once, with nothing left beside it: the disk sound after the fault.
        bool atOnce = false;
    };

    // Each case from a fresh folder; after it, what was said, the set right away, and after the
    // next start; then a Save with no fault. Each case's row of the table goes to the output.
    void RunCases(const std::vector<Case>& cases, const Files& old, const Files& made) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            FreshGame(sub_);
            ff::Plan plan;
            plan.fault = c.fault;
            plan.call = c.call;
            plan.step = c.step;
            plan.second = c.second;
            plan.error = c.error;
            const Saved saved = SaveUnder(plan);
            const std::string said = std::string(c.said) == "ok" ? "Tools: Save OK!"
                                     : std::string(c.said) == "failed"
                                         ? "Tools: Could not write file stage05.stg"
                                         : "";
            EXPECT_EQ(saved.said, said);
            EXPECT_EQ(saved.killed, said.empty());
            const Files now = Set();
            const std::string atOnce = now == old ? "old" : now == made ? "new" : "mixed";
            const std::vector<std::string> left = Left();
            if (c.atOnce) {
                EXPECT_EQ(atOnce, c.result);
                EXPECT_EQ(left, std::vector<std::string>{});
            }
            NextStart();
            const Files after = Set();
            EXPECT_EQ(after, std::string(c.result) == "new" ? made : old);
            EXPECT_EQ(Left(), std::vector<std::string>{});
            const Saved again = SaveUnder(ff::Plan{});
            EXPECT_EQ(again.said, "Tools: Save OK!");
            EXPECT_EQ(Left(), std::vector<std::string>{});
            if (std::string(c.result) == "old") EXPECT_EQ(Set(), made);
            std::string leftText;
            for (const auto& l : left)
                leftText += " " + l;
            std::printf("| %s | %s | %s | %s%s | %s | %s |\n", c.label.c_str(), ff::FormatPlan(plan).c_str(),
                        saved.said.empty() ? "(killed)" : saved.said.c_str(), atOnce.c_str(),
                        left.empty() ? "" : (", left:" + leftText).c_str(),
                        after == old    ? "old"
                        : after == made ? "new"
                                        : "mixed",
                        again.said.c_str());
        }
    }

    // The reference: the save with no fault met, counted; the old and the new set.
    void Reference(bool sub, bool mounted, Files& old, Files& made, Steps& steps) {
        mounted_ = mounted;
        FreshGame(sub);
        old = Set();
        ff::Plan count;
        count.fault = ff::Fault::Count;
        const Saved saved = SaveUnder(count);
        ASSERT_EQ(saved.said, "Tools: Save OK!") << TempFolder::Read(root_.path() / "editor.txt");
        steps = Find(ff::ReadLog(log()));
        made = Set();
        ASSERT_NE(old, made);
        ASSERT_EQ(Left(), std::vector<std::string>{});
        ASSERT_GE(steps.moves.size(), 8u);
        ASSERT_GT(steps.commit, steps.moves.back());
    }

    TempFolder root_{TempFolder::Stay};
    bool sub_ = false, mounted_ = false;
};

const auto kAny = ff::Call::Any;
const auto kRename = ff::Call::Rename;

// One step failing, every step from one on, or the commit done and reported failed, in the game
// folder.
TEST_F(EditorSaveFaults, OneFaultLeavesTheSetTheEditorSaid) {
    Files old, made;
    Steps s;
    ASSERT_NO_FATAL_FAILURE(Reference(false, false, old, made, s));
    RunCases({{"the fourth move fails", ff::Fault::FailOne, kRename, s.moveRenames[3], 0, EIO, "failed",
               "old", true},
              {"every step fails from the fourth move on", ff::Fault::FailFrom, kAny, s.moves[3], 0, EIO,
               "failed", "old"},
              {"the commit done and reported failed", ff::Fault::Lie, kRename, s.commitRename, 0, EIO, "ok",
               "new", true},
              {"the commit done and reported failed, then every step", ff::Fault::Lie, kAny, s.commit,
               s.commit + 1, EIO, "ok", "new"}},
             old, made);
}

// Two faults in one save: a move failing, then the first rename back, once or from then on.
TEST_F(EditorSaveFaults, TwoFaultsLeaveTheOldSetAfterTheNextStart) {
    Files old, made;
    Steps s;
    ASSERT_NO_FATAL_FAILURE(Reference(false, false, old, made, s));
    RunCases({{"the fourth move fails, then the first rename back", ff::Fault::FailTwo, kRename,
               s.moveRenames[3], s.moveRenames[3] + 1, EIO, "failed", "old"},
              {"the fourth move fails, then every rename back", ff::Fault::FailTwoLasting, kRename,
               s.moveRenames[3], s.moveRenames[3] + 1, EIO, "failed", "old"},
              {"the last move fails, then the second rename back on", ff::Fault::FailTwoLasting, kRename,
               s.moveRenames.back(), s.moveRenames.back() + 2, EIO, "failed", "old"}},
             old, made);
}

// Killed before the first move, among the moves, while the commit is written, and after it.
TEST_F(EditorSaveFaults, AKillLeavesTheOldSetOrTheNewOneAfterTheNextStart) {
    Files old, made;
    Steps s;
    ASSERT_NO_FATAL_FAILURE(Reference(false, false, old, made, s));
    RunCases({{"killed before the first move", ff::Fault::Kill, kAny, s.moves[0], 0, EIO, "", "old"},
              {"killed before the sixth move", ff::Fault::Kill, kAny, s.moves[5], 0, EIO, "", "old"},
              {"killed while the commit is written", ff::Fault::Kill, kAny, s.commit - 1, 0, EIO, "", "old"},
              {"killed after the commit", ff::Fault::Kill, kAny, s.commit + 1, 0, EIO, "", "new"}},
             old, made);
}

// The stage in a folder of the game folder that is another disk: every rename or link between it
// and the rest fails as across file systems. Saved whole; refused with nothing moved in, the old set
// is whole at once; cut off, or refused with its put-back refused too, the next start puts the old
// set back in that folder.
TEST_F(EditorSaveFaults, AStageInAFolderOnAnotherDiskIsSavedWholeOrPutBackByTheNextStart) {
    Files old, made;
    Steps s;
    ASSERT_NO_FATAL_FAILURE(Reference(true, true, old, made, s));
    RunCases({{"in a folder on another disk", ff::Fault::Count, kAny, 1, 0, EIO, "ok", "new", true},
              {"in a folder on another disk, every rename refused as across file systems from the first move",
               ff::Fault::FailFrom, kRename, s.moveRenames[0], 0, EXDEV, "failed", "old", true},
              {"in a folder on another disk, a move fails, then every rename back", ff::Fault::FailTwoLasting,
               kRename, s.moveRenames[3], s.moveRenames[3] + 1, EIO, "failed", "old"},
              {"in a folder on another disk, killed before the sixth move", ff::Fault::Kill, kAny, s.moves[5],
               0, EIO, "", "old"}},
             old, made);
}

} // namespace
