/*
 * Routes the file-changing C library calls (write opens, fopen, mkstemp, mkdir, rmdir, fsync,
 * rename, link, unlink, remove and their at- and 64 forms) through wrappers that can count and
 * fault them under the plan set by Arm. Each wrapper asks Decide, which holds planMutex while it
 * filters the step by call and folder, numbers it, records it and says whether to pass, fail or
 * lie; a kill plan ends the process inside Decide. The plan and step list are made on first use
 * and guarded by planMutex, while armed, counted, quick and logFd are atomics read without it.
 * Disarm only clears the armed flag, so Steps and Log still read the finished run. FormatPlan,
 * ParsePlan and PreloadedUnder carry the same plan as text into a child process run under a
 * preloaded copy of this code.
 */
#include "support/FileFaults.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport::filefaults {

namespace {

// Read twice in Decide: once without the lock so unarmed steps cost nothing, and again under it so
// a Disarm between the two still lets the step pass.
std::atomic<bool> armed{false};
// Steps counted since Arm; a step's number is the value after increment, so the first counted step
// is 1, matching Plan::step.
std::atomic<int> counted{0};
// While true, Flush reports success without making the real flush call.
std::atomic<bool> quick{false};
// Descriptor for the step log; below zero means no log is written.
std::atomic<int> logFd{-1};
// Guards the plan and the step list; Decide keeps it across numbering and recording so step
// numbers, the list and the log agree in order.
std::mutex planMutex;

// Made at their first use: a preloaded library may be armed before its own objects are made.
Plan& ThePlan() {
    static Plan plan;
    return plan;
}
std::vector<Step>& TheSteps() {
    static std::vector<Step> steps;
    return steps;
}

// Indexed by Fault's value: the order must match the enum, since FormatPlan and ParsePlan convert
// by position.
const char* const kFaultNames[] = {"none", "count", "fail-one", "fail-from", "fail-two", "fail-two-lasting",
                                   "lie",  "kill"};
// Indexed by Call's value in the same way; these words are also the first field of each log line.
const char* const kCallNames[] = {"any", "open", "mkdir", "rmdir", "fsync", "rename", "link", "unlink"};

// What a counted step does.
enum class Act { Pass, Fail, Lie };

// A path as the process names it, made absolute and plain for the plan's folder.
std::string Absolute(int dirfd, const char* path) {
    // A null path is taken as empty, which resolves to the base folder itself.
    std::string text = path ? path : "";
    // A relative path is joined to the working folder, or to the folder `dirfd` is open on, read
    // back through /proc/self/fd.
    if (text.empty() || text[0] != '/') {
        char base[4096] = {};
        long n = -1;
        if (dirfd == AT_FDCWD) {
            // The raw call's result counts the ending NUL, so the length is taken with strlen
            // instead.
            n = ::syscall(SYS_getcwd, base, sizeof base - 1) > 0 ? long(std::strlen(base)) : -1;
        } else {
            const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
            n = ::syscall(SYS_readlinkat, AT_FDCWD, link.c_str(), base, sizeof base - 1);
        }
        // When the base cannot be read the text stays relative, and so never lies inside the
        // absolute folders Arm stores.
        if (n < 0) return text;
        text = std::string(base, size_t(n)) + "/" + text;
    }
    // Purely lexical: links are not followed, "." and empty parts are dropped and ".." pops one
    // part, never above the root; "/a/./b/../c" gives "/a/c".
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    // A path whose parts all cancel, such as "/a/..", is the root.
    return out.empty() ? "/" : out;
}

// Inside when equal to `under` or below it after a '/', so "/g" does not cover "/game"; a null
// path is never inside.
bool Inside(const std::string& under, int dirfd, const char* path) {
    if (!path) return false;
    const std::string full = Absolute(dirfd, path);
    return full == under || (full.size() > under.size() && full.compare(0, under.size(), under) == 0 &&
                             full[under.size()] == '/');
}

// One tab-separated line per step in ReadLog's form, written with one raw write; called from
// Decide, under planMutex.
void WriteLogLine(Call call, const char* path, const char* to) {
    const int fd = logFd.load();
    if (fd < 0) return;
    std::string line = std::string(kCallNames[int(call)]) + "\t" + (path ? path : "");
    if (to) line += std::string("\t") + to;
    line += "\n";
    ::syscall(SYS_write, fd, line.data(), line.size());
}

// Counts a step and says what it does; never returns for a kill.
Act Decide(Call call, int dirfd, const char* path, const char* to = nullptr, int toDirfd = AT_FDCWD) {
    // Unarmed fast path, taken without locking.
    if (!armed.load()) return Act::Pass;
    std::unique_lock<std::mutex> lock(planMutex);
    if (!armed.load()) return Act::Pass;
    const Plan& plan = ThePlan();
    if (plan.call != Call::Any && plan.call != call) return Act::Pass;
    // A rename or link counts when either its source or its destination lies inside the plan's
    // folder.
    if (!plan.under.empty() && !Inside(plan.under, dirfd, path) && !(to && Inside(plan.under, toDirfd, to)))
        return Act::Pass;
    // Numbered under the lock, so concurrent steps get distinct numbers in log order.
    const int n = ++counted;
    // Recorded and logged before the fault is chosen, so the log on disk holds the step a kill
    // comes just before.
    TheSteps().push_back({call, path ? path : "", to ? to : ""});
    WriteLogLine(call, path, to);
    // A chosen number of zero or less never matches, so a plan with step 0 only counts.
    const auto at = [&](int chosen) { return chosen > 0 && n == chosen; };
    switch (plan.fault) {
    case Fault::FailOne:
        if (at(plan.step)) return Act::Fail;
        break;
    case Fault::FailFrom:
        // With step 3, steps 1 and 2 pass and 3, 4 and onward fail.
        if (plan.step > 0 && n >= plan.step) return Act::Fail;
        break;
    case Fault::FailTwo:
        if (at(plan.step) || at(plan.second)) return Act::Fail;
        break;
    case Fault::FailTwoLasting:
        // With step 2 and second 5: step 2 fails, 3 and 4 pass, and 5 and every later step fail.
        if (at(plan.step) || (plan.second > 0 && n >= plan.second)) return Act::Fail;
        break;
    case Fault::Lie:
        // The chosen step is carried out and then reported failed; from `second` on, steps fail
        // without being done.
        if (at(plan.step)) return Act::Lie;
        if (plan.second > 0 && n >= plan.second) return Act::Fail;
        break;
    case Fault::Kill:
        // The process signals itself with SIGKILL through the raw call, before the real call is
        // made; it does not come back.
        if (at(plan.step)) ::syscall(SYS_kill, ::getpid(), SIGKILL);
        break;
    case Fault::Count:
    case Fault::None:
        break;
    }
    return Act::Pass;
}

// Reports the plan's error in errno; it locks because the plan may be re-armed from another
// thread.
int FailWith() {
    std::lock_guard<std::mutex> lock(planMutex);
    errno = ThePlan().error;
    return -1;
}

// A real call that already failed keeps its own result and errno; a success is reported as EIO,
// whatever the plan's error.
int LieAbout(long result) {
    if (result < 0) return int(result);
    errno = EIO;
    return -1;
}

bool Writes(int flags) {
    // Opens for reading only, without create or truncate, change nothing and are never counted;
    // O_RDONLY with O_CREAT counts.
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
}

int OpenAt(int dirfd, const char* path, int flags, mode_t mode) {
    if (!Writes(flags)) return int(::syscall(SYS_openat, dirfd, path, flags, mode));
    const Act act = Decide(Call::Open, dirfd, path);
    if (act == Act::Fail) return FailWith();
    const long fd = ::syscall(SYS_openat, dirfd, path, flags, mode);
    // A lied-about open has already created or truncated the file; its descriptor is closed so the
    // caller never holds it.
    if (act == Act::Lie && fd >= 0) ::syscall(SYS_close, fd);
    return act == Act::Lie ? LieAbout(fd) : int(fd);
}

template <typename F>
F Next(const char* name) {
    // The next definition of the name after this one in lookup order, which is the C library's
    // own; null when there is none.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using Fopen = FILE* (*)(const char*, const char*);
using Mkstemp = int (*)(char*);
using Mkostemp = int (*)(char*, int);

FILE* OpenStream(Fopen real, const char* path, const char* mode) {
    // No real fopen found: fails with ENOSYS.
    if (!real) return errno = ENOSYS, nullptr;
    // Only modes with 'w', 'a' or '+' change the disk and are counted; a null mode is passed
    // through uncounted.
    if (!mode || !std::strpbrk(mode, "wa+")) return real(path, mode);
    const Act act = Decide(Call::Open, AT_FDCWD, path);
    if (act == Act::Fail) return FailWith(), nullptr;
    FILE* file = real(path, mode);
    if (act == Act::Lie && file) {
        std::fclose(file);
        errno = EIO;
        return nullptr;
    }
    return file;
}

template <typename Make>
int MakeTemp(char* pattern, Make make) {
    // Decided before the file is made, so the recorded path is the pattern with its placeholder
    // letters still in it.
    const Act act = Decide(Call::Open, AT_FDCWD, pattern);
    if (act == Act::Fail) return FailWith();
    const int fd = make();
    // A temporary file made and then reported failed stays on the disk, nameless to its writer.
    if (act == Act::Lie && fd >= 0) ::syscall(SYS_close, fd);
    return act == Act::Lie ? LieAbout(fd) : fd;
}

// The file an open descriptor stands for, for the plan's folder and the log.
std::string FdPath(int fd) {
    // Unarmed, Decide passes anyway, so the link is not read.
    if (!armed.load()) return {};
    char target[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink does not end the text with NUL, so its length is taken from the result; an
    // unreadable link gives an empty path.
    const long n = ::syscall(SYS_readlinkat, AT_FDCWD, link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

int Flush(int fd, long number) {
    const std::string path = FdPath(fd);
    const Act act = Decide(Call::Fsync, AT_FDCWD, path.c_str());
    if (act == Act::Fail) return FailWith();
    // `number` selects fsync or fdatasync; with quick set no flush is made and 0 stands for
    // success.
    const long result = quick.load() ? 0 : ::syscall(number, fd);
    return act == Act::Lie ? LieAbout(result) : int(result);
}

// A rename or link across the plan's mount point.
bool Crosses(int dirfd, const char* path, const char* to, int toDirfd) {
    // Only calls with a destination can cross; exactly one end inside the mount folder counts as
    // crossing.
    if (!to || !armed.load()) return false;
    std::lock_guard<std::mutex> lock(planMutex);
    const std::string& mount = ThePlan().mount;
    return !mount.empty() && Inside(mount, dirfd, path) != Inside(mount, toDirfd, to);
}

// A path step: failed, lied about or done.
template <typename Do>
int PathStep(Call call, int dirfd, const char* path, const char* to, int toDirfd, Do doIt) {
    // Decided first, so the step is counted and logged even when the cross check then fails it
    // with EXDEV, which comes before the plan's own failure.
    const Act act = Decide(call, dirfd, path, to, toDirfd);
    if (Crosses(dirfd, path, to, toDirfd)) return errno = EXDEV, -1;
    if (act == Act::Fail) return FailWith();
    const long result = doIt();
    return act == Act::Lie ? LieAbout(result) : int(result);
}

} // namespace

void Arm(const Plan& p) {
    std::lock_guard<std::mutex> lock(planMutex);
    Plan& plan = ThePlan();
    plan = p;
    // Folders are made absolute against the working folder at arm time, so a later change of
    // working folder does not move them.
    if (!plan.under.empty()) plan.under = Absolute(AT_FDCWD, plan.under.c_str());
    if (!plan.mount.empty()) plan.mount = Absolute(AT_FDCWD, plan.mount.c_str());
    counted = 0;
    TheSteps().clear();
    // Fault::None leaves the wrappers unarmed; the count and list are reset either way.
    armed = p.fault != Fault::None;
}

void Arm(Fault fault, int step, Call call) {
    Plan p;
    p.fault = fault;
    p.step = step;
    p.call = call;
    Arm(p);
}

void Disarm() {
    // Leaves the count and the step list as they were, for Steps and Log to read.
    armed = false;
}

int Steps() {
    return counted.load();
}

std::vector<Step> Log() {
    // Returns a copy taken under the lock, safe to read while steps go on.
    std::lock_guard<std::mutex> lock(planMutex);
    return TheSteps();
}

void SkipDiskWaits(bool skip) {
    quick = skip;
}

void WriteStepsTo(int fd) {
    logFd = fd;
}

const char* CallName(Call call) {
    return kCallNames[int(call)];
}

std::string FormatPlan(const Plan& p) {
    // A FailOne plan at step 3 on renames reads "fail-one 3 0 call=rename error=" followed by
    // EIO's number; `under` and `mount` are not part of the text.
    return std::string(kFaultNames[int(p.fault)]) + " " + std::to_string(p.step) + " " +
           std::to_string(p.second) + " call=" + kCallNames[int(p.call)] +
           " error=" + std::to_string(p.error);
}

bool ParsePlan(const std::string& text, Plan& p) {
    std::istringstream in(text);
    std::string fault, word;
    // Fault word, step and second are required; fields read before a failure stay changed in `p`.
    if (!(in >> fault >> p.step >> p.second)) return false;
    bool known = false;
    for (int i = 0; i < int(std::size(kFaultNames)); ++i)
        if (fault == kFaultNames[i]) p.fault = Fault(i), known = true;
    while (known && in >> word) {
        if (word.rfind("call=", 0) == 0) {
            known = false;
            for (int i = 0; i < int(std::size(kCallNames)); ++i)
                if (word.substr(5) == kCallNames[i]) p.call = Call(i), known = true;
        } else if (word.rfind("error=", 0) == 0) {
            // Read with atoi, so digits that do not parse give error 0.
            p.error = std::atoi(word.c_str() + 6);
        } else {
            // Any word other than call= and error= makes the text not a plan.
            known = false;
        }
    }
    return known;
}

std::string PreloadedUnder(const Plan& p, const std::filesystem::path& log) {
#ifdef KARDOL_FILE_FAULTS_LIBRARY
    // Each setting is single-quoted for the shell; the log is the file the preloaded run's
    // WriteStepsTo writes to.
    std::string words = "env LD_PRELOAD='" KARDOL_FILE_FAULTS_LIBRARY "' KARDOL_FILE_FAULTS='" +
                        FormatPlan(p) + "' KARDOL_FILE_FAULTS_LOG='" + log.string() +
                        "' KARDOL_FILE_FAULTS_QUICK=1";
    if (!p.under.empty()) words += " KARDOL_FILE_FAULTS_UNDER='" + p.under + "'";
    if (!p.mount.empty()) words += " KARDOL_FILE_FAULTS_MOUNT='" + p.mount + "'";
    return words + " ";
#else
    (void)p;
    (void)log;
    // Without the library built in, the command becomes a run of `false`, which fails at once.
    return "false ";
#endif
}

std::vector<Step> ReadLog(const std::filesystem::path& log) {
    std::vector<Step> out;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string call;
        Step s;
        std::getline(fields, call, '\t');
        std::getline(fields, s.path, '\t');
        std::getline(fields, s.to, '\t');
        for (int i = 0; i < int(std::size(kCallNames)); ++i)
            if (call == kCallNames[i]) s.call = Call(i);
        out.push_back(s);
    }
    return out;
}

} // namespace testsupport::filefaults

using namespace testsupport::filefaults;

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode argument is read only for O_CREAT or O_TMPFILE, the flags that pass one; it arrives
    // promoted to int.
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    return OpenAt(dirfd, path, flags, mode);
}

// Fortified form of open, called without a mode.
int __open_2(const char* path, int flags) {
    return OpenAt(AT_FDCWD, path, flags, 0);
}

int __open64_2(const char* path, int flags) {
    return OpenAt(AT_FDCWD, path, flags, 0);
}

int creat(const char* path, mode_t mode) {
    // Same as open with write, create and truncate.
    return OpenAt(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode) {
    return OpenAt(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

FILE* fopen(const char* path, const char* mode) {
    // Looked up once, on the first call.
    static const Fopen real = Next<Fopen>("fopen");
    return OpenStream(real, path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    static const Fopen real = Next<Fopen>("fopen64");
    return OpenStream(real, path, mode);
}

int mkstemp(char* pattern) {
    static const Mkstemp real = Next<Mkstemp>("mkstemp");
    // A missing real call fails with ENOSYS, after the step is already counted.
    return MakeTemp(pattern, [&] { return real ? real(pattern) : (errno = ENOSYS, -1); });
}

int mkstemp64(char* pattern) {
    static const Mkstemp real = Next<Mkstemp>("mkstemp64");
    return MakeTemp(pattern, [&] { return real ? real(pattern) : (errno = ENOSYS, -1); });
}

int mkostemp(char* pattern, int flags) {
    static const Mkostemp real = Next<Mkostemp>("mkostemp");
    return MakeTemp(pattern, [&] { return real ? real(pattern, flags) : (errno = ENOSYS, -1); });
}

int mkdir(const char* path, mode_t mode) {
    // Made through mkdirat on the working folder.
    return PathStep(Call::Mkdir, AT_FDCWD, path, nullptr, AT_FDCWD,
                    [&] { return ::syscall(SYS_mkdirat, AT_FDCWD, path, mode); });
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    return PathStep(Call::Mkdir, dirfd, path, nullptr, AT_FDCWD,
                    [&] { return ::syscall(SYS_mkdirat, dirfd, path, mode); });
}

int rmdir(const char* path) {
    return PathStep(Call::Rmdir, AT_FDCWD, path, nullptr, AT_FDCWD,
                    [&] { return ::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR); });
}

int fsync(int fd) {
    return Flush(fd, SYS_fsync);
}

int fdatasync(int fd) {
    return Flush(fd, SYS_fdatasync);
}

int rename(const char* from, const char* to) {
    return PathStep(Call::Rename, AT_FDCWD, from, to, AT_FDCWD,
                    [&] { return ::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0); });
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    return PathStep(Call::Rename, fromDir, from, to, toDir,
                    [&] { return ::syscall(SYS_renameat2, fromDir, from, toDir, to, 0); });
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    return PathStep(Call::Rename, fromDir, from, to, toDir,
                    [&] { return ::syscall(SYS_renameat2, fromDir, from, toDir, to, flags); });
}

int link(const char* from, const char* to) {
    return PathStep(Call::Link, AT_FDCWD, from, to, AT_FDCWD,
                    [&] { return ::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0); });
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return PathStep(Call::Link, fromDir, from, to, toDir,
                    [&] { return ::syscall(SYS_linkat, fromDir, from, toDir, to, flags); });
}

int unlink(const char* path) {
    return PathStep(Call::Unlink, AT_FDCWD, path, nullptr, AT_FDCWD,
                    [&] { return ::syscall(SYS_unlinkat, AT_FDCWD, path, 0); });
}

int unlinkat(int dirfd, const char* path, int flags) {
    // Counted as Rmdir when AT_REMOVEDIR is set, as Unlink otherwise.
    return PathStep((flags & AT_REMOVEDIR) ? Call::Rmdir : Call::Unlink, dirfd, path, nullptr, AT_FDCWD,
                    [&] { return ::syscall(SYS_unlinkat, dirfd, path, flags); });
}

int remove(const char* path) {
    struct stat st;
    // lstat picks folder or file; a link to a folder is removed and counted as a file. The lstat
    // itself is not counted.
    const bool folder = ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
    return PathStep(folder ? Call::Rmdir : Call::Unlink, AT_FDCWD, path, nullptr, AT_FDCWD,
                    [&] { return ::syscall(SYS_unlinkat, AT_FDCWD, path, folder ? AT_REMOVEDIR : 0); });
}
}
