// A start of the game that ends early, by its own rule or because it is asked to, ends cleanly:
// the real program, headless on two cores, on the demo folder.
#include "support/DemoFolderSuite.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string Game = std::string(KARDOL_BINARY_DIR) + "/Kardol";

struct Ended {
    int code = -1;  // the exit status, or -1 when ended by a signal
    int signal = 0; // the signal that ended it
    std::string said;
    // A sanitizer's report, a crash or a hang.
    bool Faulted() const {
        return said.find("Sanitizer") != std::string::npos ||
               said.find("runtime error") != std::string::npos || (code < 0 && signal != SIGTERM);
    }
};

// How a run is asked to end: SIGTERM some milliseconds after the first line of its output that
// starts with `after`; an empty `after` sends none.
struct Term {
    std::string after;
    int delayMs = 0;
};

class StartEndRun : public testsupport::DemoFolderSuite<StartEndRun> {
protected:
    fs::path game() const { return root_.path() / "game"; }

    void FreshGame(const std::function<void()>& more = {}) {
        fs::remove_all(game());
        LinkDemoTo(game());
        if (more) more();
    }

    // Kardol on the folder, on two cores, with the settings given; its output read as it comes.
    Ended Run(const std::vector<std::string>& settings, const Term& term = {}) {
        const fs::path run = root_.path() / "run";
        fs::remove_all(run);
        fs::create_directories(run);
        int out[2];
        if (::pipe(out) != 0) return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            ::close(out[0]);
            ::close(out[1]);
            if (::chdir(game().c_str()) != 0) ::_exit(126);
            ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
            ::setenv("KARDOL_REGISTRY", (root_.path() / "registry.ini").c_str(), 1);
            ::setenv("KARDOL_HEADLESS", "1", 1);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            for (const std::string& s : settings)
                ::putenv(const_cast<char*>(s.c_str()));
            ::execlp("taskset", "taskset", "-c", "0,1", Game.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        Ended ended;
        std::string line;
        bool sent = term.after.empty();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 1000) == 0) {
                if (std::chrono::steady_clock::now() < until) continue;
                ::kill(pid, SIGKILL);
                ended.said += "\n(hung)";
                break;
            }
            char c = 0;
            if (::read(out[0], &c, 1) != 1) break;
            ended.said += c;
            if (c != '\n') {
                line += c;
                continue;
            }
            if (!sent && line.rfind(term.after, 0) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(term.delayMs));
                ::kill(pid, SIGTERM);
                sent = true;
            }
            line.clear();
        }
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) ended.code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
        return ended;
    }

    testsupport::TempFolder root_{testsupport::TempFolder::Stay};
};

// Every start that stops before it plays, on a damaged update journal or a missing table (exit 3)
// or on a close asked for before the first frame or during the opening movie (exit 0), ends with
// its code, twenty times over on two cores: no crash, no sanitizer report. Every other run has
// FreeType slowed, as on a busy machine, so that the fonts looked up beside the start are still
// being read when it ends.
TEST_F(StartEndRun, EachEarlyStopEndsWithItsCodeAndNothingElse) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> plant;
        std::string input;
        int code;
    } kCases[] = {
        {"a damaged update journal",
         [](const fs::path& g) { testsupport::TempFolder::Write(g / ".replace.journal", "not a journal"); },
         "", 3},
        {"a missing table", [](const fs::path& g) { fs::remove(g / "castle.ini"); }, "", 3},
        {"closed before the first frame", {}, "KARDOL_INPUT=0:close", 0},
        {"closed during the opening movie", {}, "KARDOL_INPUT=2:close", 0},
    };
    for (const auto& c : kCases) {
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(i));
            FreshGame([&] {
                if (c.plant) c.plant(game());
            });
            std::vector<std::string> settings{"KARDOL_FRAMES=100000"};
            if (!c.input.empty()) settings.push_back(c.input);
            if (i % 2 == 1) settings.push_back("LD_PRELOAD=" KARDOL_SLOW_GLYPHS_LIBRARY);
            const Ended ended = Run(settings);
            ASSERT_EQ(ended.code, c.code) << ended.said;
            ASSERT_FALSE(ended.Faulted()) << ended.said;
        }
    }
}

// SIGTERM at a spread of instants of a start: from the moment the main window is made (a close is
// the program's to take from there) through the opening movie and into the menu's first frames.
// Each run ends the game with 0, nothing crashes and no sanitizer reports.
TEST_F(StartEndRun, SigtermAtAnyInstantOfAStartEndsTheGame) {
    std::vector<Term> instants;
    for (int ms = 0; ms <= 150; ms += 10)
        instants.push_back({"kardol: window", ms});
    for (int frame : {1, 2, 3, 5, 8, 13, 30})
        instants.push_back({"kardol: frame " + std::to_string(frame), 0});
    for (const Term& term : instants) {
        SCOPED_TRACE(term.after + " +" + std::to_string(term.delayMs) + " ms");
        FreshGame();
        const Ended ended = Run({"KARDOL_REPORT_FRAMES=30"}, term);
        ASSERT_EQ(ended.code, 0) << ended.said;
        ASSERT_FALSE(ended.Faulted()) << ended.said;
    }
}

} // namespace
