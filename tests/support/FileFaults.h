#pragma once

// The disk steps of this process that change what is on the disk (fsync, rename, link, unlink),
// counted from Arm on, with a fault at a chosen one: the step fails as a disk that went bad would,
// or the process is killed just before it. Linking this file puts these calls of the whole test
// program (the game's code too) through here; unarmed they do what the system does.
namespace testsupport::filefaults {

enum class Fault {
    None,
    Count,    // counted only
    FailOne,  // the chosen step alone fails (EIO)
    FailFrom, // the chosen step and every one after it fail (EIO)
    Kill,     // SIGKILL just before the chosen step
};

// Which calls are counted.
enum class Call { Any, Fsync, Rename, Link, Unlink };

void Arm(Fault fault, int step, Call call = Call::Any);
void Disarm();
// Steps counted since Arm.
int Steps();
// While set, a flush is counted (and may fail) as ever but does not wait for the disk: what a test
// of the order of the steps sees is the same, many times faster.
void SkipDiskWaits(bool skip);

// Arms for the life of the object.
class Scoped {
public:
    Scoped(Fault fault, int step, Call call = Call::Any) { Arm(fault, step, call); }
    ~Scoped() { Disarm(); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
};

} // namespace testsupport::filefaults
