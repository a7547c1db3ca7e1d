/*
 * Lets a test inject disk failures and process kills into a save's file steps by standing in for
 * the wrapped file-system calls. Arm copies a Plan and zeroes every counter. Each wrapper first
 * checks whether the path lies in the plan's folder or one level below it, and passes other paths
 * straight to the real call. For such a path it counts a step and then either calls the real
 * function or sets errno to EIO and returns failure. Renames fail by their own counters, while
 * other writes fail only after a failure under a lasting, every-write plan.
 */
#include "tests/stagefiles/SaveFileFaults.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
int __real_link(const char* from, const char* to);
int __real_mkdir(const char* path, mode_t mode);
int __real_mkstemp(char* pattern);
int __real_open(const char* path, int flags, ...);
FILE* __real_fopen(const char* path, const char* mode);
int __wrap_link(const char* from, const char* to);
int __wrap_mkdir(const char* path, mode_t mode);
int __wrap_mkstemp(char* pattern);
int __wrap_open(const char* path, int flags, ...);
FILE* __wrap_fopen(const char* path, const char* mode);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);
int __real_rmdir(const char* path);
int __wrap_rename(const char* from, const char* to);
int __wrap_unlink(const char* path);
int __wrap_rmdir(const char* path);
}

namespace savefaults {
namespace {

bool armed = false;
Plan plan;
int moves = 0, stagedWrites = 0, stepsAfterFailure = 0, steps = 0, deletes = 0, undoDeletesRefused = 0;
bool failed = false;

// The folder a path names its file in, and the one above that.
std::string_view Parent(std::string_view path, int up) {
    for (int i = 0; i <= up; ++i) {
        const size_t slash = path.rfind('/');
        if (slash == std::string_view::npos) return {};
        path = path.substr(0, slash);
    }
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view Leaf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool UnderSave(std::string_view path) {
    return Parent(path, 0) == plan.folder || Parent(path, 1) == plan.folder;
}

bool OntoSlotFile(std::string_view to) {
    return Parent(to, 0) == plan.folder && !Leaf(to).starts_with('~');
}

bool IntoStagingOrKeep(std::string_view to) {
    return Parent(to, 1) == plan.folder && Parent(to, 0).starts_with('~');
}

void Fail() {
    // atFailure runs only on the first injected failure, because `failed` is set right after it.
    if (!failed && plan.atFailure) plan.atFailure();
    failed = true;
    errno = EIO;
}

// Counts a step; the plan's kill comes just before its step.
void Step(std::string_view path) {
    if (!armed || !UnderSave(path)) return;
    // _exit(9) ends the process at once, without running exit handlers or flushing stdio buffers.
    if (++steps == plan.killAtAnyStep) _exit(9);
    if (failed && ++stepsAfterFailure == plan.killAtStep) _exit(9);
}

// A write other than a rename: refused once every write is.
bool Refused(std::string_view path) {
    if (!armed || !UnderSave(path)) return false;
    Step(path);
    // Step has already counted this call, so kills still fire when the write itself goes through.
    if (!(plan.lasting && plan.everyWrite && failed)) return false;
    Fail();
    return true;
}

} // namespace

void Arm(const Plan& p) {
    plan = p;
    moves = stagedWrites = stepsAfterFailure = steps = deletes = undoDeletesRefused = 0;
    failed = false;
    armed = true;
}

void Disarm() {
    armed = false;
}

bool Failed() {
    return failed;
}

} // namespace savefaults

using namespace savefaults;

int __wrap_rename(const char* from, const char* to) {
    if (!armed || !UnderSave(to)) return __real_rename(from, to);
    Step(to);
    // Under a lasting plan, every rename after the first failure fails too.
    bool fail = plan.lasting && failed;
    if (OntoSlotFile(to)) {
        ++moves;
        fail = fail || moves == plan.failMove || moves == plan.failAgainMove;
    }
    // Only renames into a "~" folder directly inside the plan's folder advance this counter.
    if (IntoStagingOrKeep(to)) fail = fail || ++stagedWrites == plan.failStagedWrite;
    if (!fail) return __real_rename(from, to);
    Fail();
    return -1;
}

int __wrap_unlink(const char* path) {
    if (armed && UnderSave(path)) {
        if (++deletes == plan.killAtDelete) _exit(9);
        // A refused undo delete counts a step but leaves `failed` unset and reports EBUSY rather
        // than EIO.
        if (Leaf(path) == "~undo" && undoDeletesRefused < plan.refuseUndoDeletes) {
            ++undoDeletesRefused;
            Step(path);
            errno = EBUSY;
            return -1;
        }
    }
    return Refused(path) ? -1 : __real_unlink(path);
}

int __wrap_rmdir(const char* path) {
    return Refused(path) ? -1 : __real_rmdir(path);
}

int __wrap_link(const char* from, const char* to) {
    return Refused(to) ? -1 : __real_link(from, to);
}

int __wrap_mkdir(const char* path, mode_t mode) {
    return Refused(path) ? -1 : __real_mkdir(path, mode);
}

int __wrap_mkstemp(char* pattern) {
    return Refused(pattern) ? -1 : __real_mkstemp(pattern);
}

// Opening to read goes through untouched.
int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode argument is present only with O_CREAT or O_TMPFILE; otherwise 0 is passed on.
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    // Read-only opens skip Refused, so they count no step.
    if ((flags & O_ACCMODE) != O_RDONLY && Refused(path)) return -1;
    return __real_open(path, flags, mode);
}

FILE* __wrap_fopen(const char* path, const char* mode) {
    // A mode containing 'w', 'a' or '+' opens for writing.
    if (std::string_view(mode).find_first_of("wa+") != std::string_view::npos && Refused(path))
        return nullptr;
    return __real_fopen(path, mode);
}
