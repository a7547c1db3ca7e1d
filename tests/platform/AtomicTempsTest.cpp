#include "platform/AtomicTemps.h"

#include "platform/Files.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace ff = testsupport::filefaults;
using testsupport::TempFolder;

namespace {

int Temps(const fs::path& folder) {
    int count = 0;
    for (const auto& e : fs::directory_iterator(folder))
        count += platform::IsAtomicTempName(e.path().filename().string());
    return count;
}

// A whole-file write killed at any of its steps leaves at most its temporary file beside the old
// one, and the next sweep of the folder takes it: the file is its old self or its new one, alone.
TEST(AtomicTemps, AWriteKilledAtAnyStepLeavesNothingTheSweepDoesNotTake) {
    TempFolder folder(TempFolder::Stay);
    const fs::path target = folder.path() / "kept.dat";
    int left = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        TempFolder::Write(target, "old bytes");
        const pid_t child = fork();
        if (child == 0) {
            ff::Arm(ff::Fault::Kill, step);
            _exit(platform::WriteFileAtomicAt(target.string(), "new bytes", 9) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        left += Temps(folder.path());
        platform::SweepAtomicTemps(folder.str());
        EXPECT_EQ(Temps(folder.path()), 0);
        const std::string now = TempFolder::Read(target);
        EXPECT_TRUE(now == "old bytes" || now == "new bytes") << now;
        if (!WIFSIGNALED(status)) {
            EXPECT_EQ(now, "new bytes");
            break;
        }
        ASSERT_LT(step, 20);
    }
    EXPECT_GT(left, 0) << "no kill left a temporary file";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

// The sweep takes only names this program's writers make: the writer's own temporary files and an
// earlier version's of a journal. A player's files that merely look like temporary ones stay.
TEST(AtomicTemps, TheSweepTakesOnlyTheWritersOwnNames) {
    TempFolder folder(TempFolder::Stay);
    std::string made;
    const int fd = platform::MakeLockedTempBeside((folder.path() / "kept.dat").string(), made);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string players[] = {
        "notes.tmp-backup",      "dynasty1.age.tmp-Backup", "x.stg.tmp-v2copy",     "notes.unfinished-abcdef",
        ".notes.unfinished-abc", "x.journal.tmp-abcdef",    ".x.journal.tmp-abc-12"};
    const std::string killed[] = {fs::path(made).filename().string(), ".kept.dat.unfinished-Ab12Cd",
                                  ".replace.journal.tmp-Ab12Cd"};
    for (const std::string& name : players)
        TempFolder::Write(folder.path() / name, "player's " + name);
    for (const std::string& name : killed)
        TempFolder::Write(folder.path() / name, "cut off");
    platform::SweepAtomicTemps(folder.str());
    for (const std::string& name : players)
        EXPECT_EQ(TempFolder::Read(folder.path() / name), "player's " + name);
    for (const std::string& name : killed)
        EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
}

// A temporary file its writer still holds, in this program or in another one, is never swept; the
// write then goes in as ever.
TEST(AtomicTemps, AWriterAtWorkKeepsItsTemporaryFile) {
    TempFolder folder;
    {
        platform::AtomicFile file("here.dat");
        ASSERT_NE(file.handle(), platform::HFILE_ERROR);
        ASSERT_EQ(platform::_lwrite(file.handle(), "written here", 12), 12u);
        platform::SweepAtomicTemps(folder.str());
        EXPECT_EQ(Temps(folder.path()), 1);
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(TempFolder::Read(folder.path() / "here.dat"), "written here");

    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    if (child == 0) {
        platform::AtomicFile file("there.dat");
        const bool written = platform::_lwrite(file.handle(), "written there", 13) == 13;
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) _exit(2);
        _exit(written && file.Commit() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    platform::SweepAtomicTemps(folder.str());
    EXPECT_EQ(Temps(folder.path()), 1) << "another program's temporary file was swept";
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(TempFolder::Read(folder.path() / "there.dat"), "written there");
    EXPECT_EQ(Temps(folder.path()), 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

} // namespace
