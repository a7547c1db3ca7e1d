#include "tests/stagefiles/SaveFileFaults.h"

#include <cerrno>
#include <string_view>
#include <unistd.h>

extern "C" {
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
int moves = 0, stagedWrites = 0, stepsAfterFailure = 0;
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
    return Parent(path, 0) == "Save" || Parent(path, 1) == "Save";
}

bool OntoSlotFile(std::string_view to) {
    return Parent(to, 0) == "Save" && !Leaf(to).starts_with('~');
}

bool IntoStagingOrKeep(std::string_view to) {
    return Parent(to, 1) == "Save" && Parent(to, 0).starts_with('~');
}

void Fail() {
    if (!failed && plan.atFailure) plan.atFailure();
    failed = true;
    errno = EIO;
}

// Counts a step taken after the first failure; the plan's kill comes just before its step.
void Step(std::string_view path) {
    if (!armed || !failed || !UnderSave(path)) return;
    if (++stepsAfterFailure == plan.killAtStep) _exit(9);
}

} // namespace

void Arm(const Plan& p) {
    plan = p;
    moves = stagedWrites = stepsAfterFailure = 0;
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
    bool fail = plan.lasting && failed;
    if (OntoSlotFile(to)) {
        ++moves;
        fail = fail || moves == plan.failMove || moves == plan.failAgainMove;
    }
    if (IntoStagingOrKeep(to)) fail = fail || ++stagedWrites == plan.failStagedWrite;
    if (!fail) return __real_rename(from, to);
    Fail();
    return -1;
}

int __wrap_unlink(const char* path) {
    Step(path);
    return __real_unlink(path);
}

int __wrap_rmdir(const char* path) {
    Step(path);
    return __real_rmdir(path);
}
