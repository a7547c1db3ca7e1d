#include "engine/Tools.h"
#include "platform/Files.h"
#include "support/ErrorLogRun.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// The cut-back of an append, failed or held up by a test (linked with --wrap=ftruncate).
extern "C" int __real_ftruncate(int fd, off_t length);
namespace {
std::function<int(int, off_t)> NextCut;
}
extern "C" int __wrap_ftruncate(int fd, off_t length) {
    if (auto cut = std::exchange(NextCut, nullptr)) return cut(fd, length);
    return __real_ftruncate(fd, length);
}

namespace {

using testsupport::TempFolder;

// The report's lines end with a line end; the error log's begin with one.
const std::string kEarlierReport = "random=1 stage=2 type=0 options=0,0,0,0 slots=0 choices=0\n";
const std::string kNextReport = "random=7 stage=3 type=1 options=1,0,0,0 slots=1 choices=2\n";

bool Append(const std::string& path, const std::string& line) {
    return platform::AppendFileWholeAt(path, line.data(), line.size());
}

// A child process of the test runs `work` and ends; the file size limit of a test's full disk is
// not its own.
pid_t Child(const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
        work();
        std::_Exit(0);
    }
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The appends of other processes: ended, or waiting for the file's lock.
bool EndedOrWaitingForTheLock(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, arrow, kind, mode, access, owner;
        fields >> number >> arrow >> kind >> mode >> access >> owner;
        if (arrow == "->" && owner == std::to_string(pid)) return true;
    }
    return false;
}

enum class Then { CutFails, Killed };

// `write` runs on a disk full after `room` bytes of any file, and the cut-back that should take its
// line back fails, or the program is killed before the cut-back.
void CutShort(Then then, rlim_t room, const std::function<void()>& write) {
    auto run = [&] {
        NextCut = [then](int, off_t) {
            if (then == Then::Killed) std::raise(SIGKILL);
            errno = EIO;
            return -1;
        };
        testsupport::FileSizeLimit full(room);
        write();
        NextCut = nullptr;
    };
    if (then == Then::CutFails) return run();
    const pid_t killed = ::fork();
    if (killed == 0) {
        run();
        std::_Exit(0);
    }
    const int status = WaitFor(killed);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// A full disk cuts a line short and the cut-back that should take it away fails, or the program is
// killed before it: the next line, from this run or the next, goes in whole on a line of its own,
// and the part-line is gone. The error log's lines begin with their line end, the network report's
// end with it.
TEST(AppendWhole, APartLineThatACutFailedOrAKillLeftGoesBeforeTheNextLine) {
    for (const Then then : {Then::CutFails, Then::Killed}) {
        SCOPED_TRACE(then == Then::Killed ? "killed" : "cut fails");
        TempFolder folder;
        StartErrorLogRun();
        Zu_Tools::WriteErrorLog("a", "b", 1, 0, 0, 0, 1);
        const std::string thisRun = "\r\na,b,1,0,0,0";
        const std::string report = (folder.path() / "report.txt").string();
        TempFolder::Write(report, kEarlierReport);

        CutShort(then, thisRun.size() + 10,
                 [] { Zu_Tools::WriteErrorLog("Zu_MultiCasting", "WSAECONNRESET", 310, 4, 0, 0, 1); });
        CutShort(then, kEarlierReport.size() + 10, [&] { EXPECT_FALSE(Append(report, kNextReport)); });
        EXPECT_NE(TempFolder::Read(folder.path() / "Error.lst"), thisRun) << "the test left no part-line";
        EXPECT_NE(TempFolder::Read(report), kEarlierReport) << "the test left no part-line";

        Zu_Tools::WriteErrorLog("c", "d", 2, 0, 0, 0, 1);
        EXPECT_EQ(TempFolder::Read(folder.path() / "Error.lst"), thisRun + "\r\nc,d,2,0,0,0");
        ASSERT_TRUE(Append(report, kNextReport));
        EXPECT_EQ(TempFolder::Read(report), kEarlierReport + kNextReport);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  2);
    }
}

// A report an earlier version left with a part-line at its end: the next station's line goes after
// the last whole line, not after the part. A report whose lines are whole keeps every one.
TEST(AppendWhole, ALineEndedLogCutShortByAnEarlierVersionEndsWithItsLastWholeLine) {
    TempFolder folder;
    const std::string report = (folder.path() / "report.txt").string();
    const struct {
        std::string before, after;
    } cases[] = {
        {kEarlierReport + "random=5 sta", kEarlierReport + kNextReport},
        {"random=5 sta", kNextReport},
        {kEarlierReport, kEarlierReport + kNextReport},
        {"", kNextReport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TempFolder::Write(report, c.before);
        ASSERT_TRUE(Append(report, kNextReport));
        EXPECT_EQ(TempFolder::Read(report), c.after);
    }
    // A text line holds no zero byte: such a record is not written.
    EXPECT_FALSE(Append(report, std::string("a\0b\n", 4)));
    EXPECT_EQ(TempFolder::Read(report), kNextReport);
}

// Two stations share the report. One's line is cut short by a full disk; while it has not yet taken
// the part back, the other appends its line: the other's line stays, whole, after what the report
// held, and nothing of the cut line does.
TEST(AppendWhole, ACutBackNeverTakesALineAnotherProcessAppended) {
    TempFolder folder;
    const std::string report = (folder.path() / "report.txt").string();
    TempFolder::Write(report, kEarlierReport);
    pid_t other = -1;
    bool otherSettled = false;
    NextCut = [&](int fd, off_t length) {
        // The other process does not share this one's hold of the file.
        other = Child([&] {
            ::close(fd);
            Append(report, kNextReport);
        });
        for (int i = 0; i < 30000 && !otherSettled; ++i) {
            otherSettled = EndedOrWaitingForTheLock(other);
            if (!otherSettled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return __real_ftruncate(fd, length);
    };
    {
        testsupport::FileSizeLimit full(kEarlierReport.size() + 10);
        EXPECT_FALSE(Append(report, "random=2 stage=9 type=0 options=0,0,0,0 slots=0 choices=0\n"));
    }
    NextCut = nullptr;
    ASSERT_GT(other, 0);
    EXPECT_TRUE(otherSettled) << "the other append neither ended nor waited";
    const int status = WaitFor(other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(TempFolder::Read(report), kEarlierReport + kNextReport);
}

// Stations append at once, many lines each: every line is there once, whole, in both kinds of log.
TEST(AppendWhole, LinesOfProcessesAppendingAtOnceAreEachThereWhole) {
    TempFolder folder;
    const std::string log = (folder.path() / "Error.lst").string();
    const std::string report = (folder.path() / "report.txt").string();
    constexpr int kProcesses = 4, kLines = 150;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p)
        children.push_back(Child([&, p] {
            for (int i = 0; i < kLines; ++i) {
                const std::string text = "station " + std::to_string(p) + " line " + std::to_string(i);
                Append(log, "\r\n" + text);
                Append(report, text + "\n");
            }
        }));
    for (pid_t c : children)
        EXPECT_EQ(WaitFor(c), 0);
    for (const auto& [path, leading] : {std::pair{log, true}, std::pair{report, false}}) {
        SCOPED_TRACE(path);
        std::string text = TempFolder::Read(path);
        if (leading) {
            ASSERT_EQ(text.rfind("\r\n", 0), 0u);
            text = text.substr(2) + "\r\n";
        }
        std::multiset<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.insert(leading && !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1)
                                                                         : line);
        ASSERT_EQ(lines.size(), size_t(kProcesses * kLines));
        for (int p = 0; p < kProcesses; ++p)
            for (int i = 0; i < kLines; ++i)
                EXPECT_EQ(lines.count("station " + std::to_string(p) + " line " + std::to_string(i)), 1u);
    }
}

} // namespace
