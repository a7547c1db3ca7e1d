#include "platform/ReplaceKinds.h"
#include "platform/ReplaceSet.h"

#include "support/ForgedLeftovers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ForgedLeftover;
using testsupport::TempFolder;

namespace {

// Each forged or damaged journal met by the recovery of its folder, then by the question whether
// its set waits: nothing outside the set's own names changes (every file of the fixture and of the
// folder outside it, byte for byte, and no registry written), a journal that is no set's is refused
// by name, one that can never be finished is named with its removal as the way on, a set's own is
// finished; none hangs (the child is ended by an alarm where one would).
TEST(ReplaceJournalForged, AJournalIsObeyedOnlyForNamesItsOwnSetMakes) {
    TempFolder logs(TempFolder::Stay);
    for (const ForgedLeftover& c : testsupport::ForgedLeftovers()) {
        SCOPED_TRACE(c.label);
        TempFolder root(TempFolder::Stay);
        testsupport::PlantFixture(root.path(), true);
        testsupport::PlantLeftover(c, root.path());
        const testsupport::Tree before = testsupport::TreeOf(root.path());
        const fs::path said = logs.path() / "said.txt";
        const fs::path folder = testsupport::FolderOf(c, root.path());
        const pid_t child = fork();
        if (child == 0) {
            if (!std::freopen(said.c_str(), "w", stderr)) _exit(2);
            alarm(30);
            // A record line the recovery obeyed would make the registry file: none may.
            setenv("KARDOL_REGISTRY", (root.path() / "registry.ini").c_str(), 1);
            platform::replacing::SetGameFolder(root.path() / "game");
            platform::RecoverReplaceSet(folder);
            const bool waiting = platform::ReplaceSetWaiting(folder, c.set);
            std::fflush(stderr);
            _exit(waiting ? 10 : 11);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status))
            << "hung or ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(
            testsupport::Differences(testsupport::TreeOf(root.path()), testsupport::Expected(before, c)), "");
        const std::string text = TempFolder::Read(said);
        switch (c.outcome) {
        case ForgedLeftover::Outcome::Refused:
            EXPECT_EQ(WEXITSTATUS(status), 10) << "the set is not refused where it is read";
            // A pipe or a link at a journal's name is told like any damaged journal.
            EXPECT_NE(text.find(testsupport::JournalOf(c, root.path()).string()), std::string::npos) << text;
            EXPECT_NE(text.find("damaged"), std::string::npos) << text;
            break;
        case ForgedLeftover::Outcome::Left:
            // It can never be finished: the way on is to remove its journal.
            EXPECT_NE(text.find("could not be"), std::string::npos) << text;
            EXPECT_NE(
                text.find("remove the hidden file \"" + testsupport::JournalOf(c, root.path()).string()),
                std::string::npos)
                << text;
            break;
        case ForgedLeftover::Outcome::PutBack:
            EXPECT_EQ(WEXITSTATUS(status), 11);
            EXPECT_EQ(text, "");
            break;
        }
    }
}

} // namespace
