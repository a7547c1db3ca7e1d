// The game's start-up as a player meets it: wall time from starting the Kardol program in the demo
// folder to its first picture on the screen, the same folder without the start-up movie (the
// first picture is then the main menu) and with it (the movie's first picture). Against the time
// to start and end an empty program on the same machine in the same run ("spawns"). The menu is
// drawn at the frame timer's first tick, one frame period (40 ms) after the timer starts: that wait
// is the game's own.
//
// With DISPLAY set the game opens a real window there; without, SDL's dummy video driver stands in
// for the screen. Sound goes to SDL's dummy driver either way. Each case runs once with the game
// free to use every processor and once held to a single one, where the work it does beside the
// start-up (the dialogs' glyphs, the music) competes with the start-up itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Folders {
    fs::path root, withMovie, withoutMovie, kardol;
    bool ok = false;
    std::string error;
    ~Folders() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

// The demo folder as `make run` writes it, by the same program, and a copy without the movie.
void MakeFolders(Folders& f) {
    const fs::path release = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    f.kardol = release / "Kardol";
    const fs::path makeDemo = release / "tools" / "make_demo" / "make_demo";
    if (!fs::exists(f.kardol) || !fs::exists(makeDemo)) {
        f.error = "no game program or make_demo beside " + release.string();
        return;
    }
    char pattern[] = "/tmp/kardol-bench-startup-XXXXXX";
    if (!mkdtemp(pattern)) {
        f.error = "no temporary folder";
        return;
    }
    f.root = pattern;
    f.withMovie = f.root / "demo";
    f.withoutMovie = f.root / "demo-no-movie";
    for (const fs::path& folder : {f.withMovie, f.withoutMovie}) {
        const std::string command = "'" + makeDemo.string() + "' '" + folder.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) {
            f.error = "make_demo failed";
            return;
        }
    }
    std::error_code ec;
    if (!fs::remove(f.withoutMovie / "open.avi", ec)) {
        f.error = "the demo folder has no open.avi";
        return;
    }
    fs::create_directories(f.root / "run", ec);
    // A player's folder has stood unchanged for long: the game trusts its listing of a folder only
    // once its times are a few seconds old, and reads a younger folder anew at every lookup.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    f.ok = true;
}

const Folders& TheFolders() {
    static Folders f;
    static const bool made = (MakeFolders(f), true);
    (void)made;
    return f;
}

// Starts `argv` in `folder` with `extra` added to the environment; its standard error comes back
// on `errFd`. With `oneCore` the program and every thread it starts run on a single processor.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& folder,
            const std::vector<std::string>& extra, int& errFd, bool oneCore = false) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            if (x.substr(0, x.find('=')) == name) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp, args;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The child takes the processors it is started with: this thread is held to the last one of
    // its set for the moment of the start.
    cpu_set_t before, one;
    const bool pinned = oneCore && sched_getaffinity(0, sizeof before, &before) == 0;
    if (pinned) {
        CPU_ZERO(&one);
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    if (pinned) sched_setaffinity(0, sizeof before, &before);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    errFd = fds[0];
    return pid;
}

// Reads the child's standard error until `line` shows (true) or it ends or 20 s pass (false).
bool AwaitLine(int fd, const char* line) {
    std::string seen;
    const auto limit = Clock::now() + std::chrono::seconds(20);
    char buffer[4096];
    while (Clock::now() < limit) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, size_t(n));
        if (seen.find(line) != std::string::npos) return true;
    }
    return false;
}

void Finish(pid_t pid, int fd) {
    // The game closes itself after its third picture; the pipe is drained so it never blocks.
    char buffer[4096];
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < limit) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0 && read(fd, buffer, sizeof buffer) <= 0) break;
    }
    close(fd);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

double SpawnEmptyProgramSeconds() {
    int fd = -1;
    const auto start = Clock::now();
    const pid_t pid = Spawn({"/bin/true"}, "/", {}, fd);
    if (pid < 0) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(fd);
    return seconds;
}

double EmptyProgramMedian() {
    static const double median = [] {
        std::vector<double> t;
        for (int i = 0; i < 21; ++i)
            t.push_back(SpawnEmptyProgramSeconds());
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }();
    return median;
}

void BM_SpawnEmptyProgram(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(SpawnEmptyProgramSeconds());
}
BENCHMARK(BM_SpawnEmptyProgram)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FirstFrame(benchmark::State& state) {
    const Folders& f = TheFolders();
    if (!f.ok) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const bool movie = state.range(0) != 0;
    const bool oneCore = state.range(1) != 0;
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    std::vector<std::string> extra = {
        "SDL_AUDIODRIVER=dummy", "KARDOL_REPORT_FRAMES=2", "KARDOL_INPUT=3:close",
        "KARDOL_REGISTRY=" + (f.root / "registry").string(), "XDG_RUNTIME_DIR=" + (f.root / "run").string()};
    if (!display) extra.push_back("SDL_VIDEODRIVER=dummy");
    std::vector<double> times;
    for (auto _ : state) {
        int fd = -1;
        const auto start = Clock::now();
        const pid_t pid =
            Spawn({f.kardol.string()}, movie ? f.withMovie : f.withoutMovie, extra, fd, oneCore);
        if (pid < 0) {
            state.SkipWithError("the game did not start");
            return;
        }
        // Without a movie the start-up's movie step shows one empty picture: the menu is the second.
        const bool shown = AwaitLine(fd, movie ? "kardol: frame 1\n" : "kardol: frame 2\n");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        Finish(pid, fd);
        if (!shown) {
            state.SkipWithError("no picture within 20 s");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    state.counters["median_ms"] = median * 1000.0;
    if (EmptyProgramMedian() > 0) state.counters["spawns"] = median / EmptyProgramMedian();
    state.SetLabel(std::string(movie ? "start-up movie" : "main menu") +
                   (display ? ", X window" : ", dummy video") + (oneCore ? ", one processor" : ""));
}
BENCHMARK(BM_FirstFrame)
    ->ArgNames({"movie", "one_core"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

} // namespace
