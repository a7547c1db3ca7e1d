#pragma once

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

// The disk steps of a process that change what is on the disk (a file opened for writing or made,
// a folder made or removed, a flush, a rename, a link, a delete), counted from Arm on, with faults
// at chosen ones: a step fails as a disk that went bad would, is done and then reported failed, or
// the process is killed just before it. Linking this file puts these calls of the whole test
// program (the game's code too) through here; unarmed they do what the system does. The same plan
// is preloaded into a real program (PreloadedUnder), so that the game and the update tools can be
// run under it whole.
namespace testsupport::filefaults {

enum class Fault {
    None,
    Count,          // counted only
    FailOne,        // the chosen step alone fails
    FailFrom,       // the chosen step and every one after it fail
    FailTwo,        // the chosen step and the second one fail, each once
    FailTwoLasting, // the chosen step fails once, the second and every one after it fail
    Lie,            // the chosen step is done, then reported failed (and from the second on every one fails)
    Kill,           // SIGKILL just before the chosen step
};

// Which calls are counted.
enum class Call { Any, Open, Mkdir, Rmdir, Fsync, Rename, Link, Unlink };

struct Plan {
    Fault fault = Fault::None;
    int step = 0;   // counted from 1
    int second = 0; // the second failing step of FailTwo, FailTwoLasting and Lie, after `step`
    Call call = Call::Any;
    // What a failing step reports: EIO, ENOSPC, or EXDEV for a rename or link across file systems.
    int error = EIO;
    // Only steps on paths inside this folder (absolute) count; empty: every path.
    std::string under;
    // A folder that stands for another file system mounted there: a rename or link from inside it
    // to outside it, or back, fails with EXDEV, whatever the fault.
    std::string mount;
};

void Arm(const Plan& plan);
void Arm(Fault fault, int step, Call call = Call::Any);
void Disarm();
// Steps counted since Arm.
int Steps();

// One counted step: its call and the paths it names (a rename or link: from, then to).
struct Step {
    Call call = Call::Any;
    std::string path, to;
};
// The steps counted since Arm, in their order (the one a kill came before too).
std::vector<Step> Log();

// While set, a flush is counted (and may fail) as ever but does not wait for the disk: what a test
// of the order of the steps sees is the same, many times faster.
void SkipDiskWaits(bool skip);

// Arms for the life of the object.
class Scoped {
public:
    Scoped(Fault fault, int step, Call call = Call::Any) { Arm(fault, step, call); }
    explicit Scoped(const Plan& plan) { Arm(plan); }
    ~Scoped() { Disarm(); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
};

// Writes each counted step to the descriptor as well, as a line of ReadLog's form (the preloaded
// library's log).
void WriteStepsTo(int fd);

// The plan as one line of text and back (the preloaded plan's setting); none when it is not one.
std::string FormatPlan(const Plan& plan);
bool ParsePlan(const std::string& text, Plan& plan);
const char* CallName(Call call);

// Words for a shell command, put just before the program to run under the plan: the preloaded
// library and the plan (its folders absolute); flushes do not wait for the disk; each counted step is written
// to `log` as a line "call<TAB>path[<TAB>to]".
std::string PreloadedUnder(const Plan& plan, const std::filesystem::path& log);
// The steps a preloaded run wrote to its log.
std::vector<Step> ReadLog(const std::filesystem::path& log);

} // namespace testsupport::filefaults
