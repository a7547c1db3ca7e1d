#include "support/FileFaults.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport::filefaults {

namespace {
std::atomic<Fault> armed{Fault::None};
std::atomic<int> chosen{0};
std::atomic<int> counted{0};
std::atomic<Call> kind{Call::Any};
std::atomic<bool> quick{false};

// True when the step must fail; never returns for a kill.
bool Faulty(Call call) {
    const Fault fault = armed.load();
    if (fault == Fault::None) return false;
    if (kind.load() != Call::Any && kind.load() != call) return false;
    const int step = ++counted;
    switch (fault) {
    case Fault::FailOne:
        return step == chosen.load();
    case Fault::FailFrom:
        return step >= chosen.load();
    case Fault::Kill:
        if (step == chosen.load()) ::kill(::getpid(), SIGKILL);
        return false;
    case Fault::Count:
    case Fault::None:
        break;
    }
    return false;
}
} // namespace

void Arm(Fault fault, int step, Call call) {
    counted = 0;
    kind = call;
    chosen = step;
    armed = fault;
}

void Disarm() {
    armed = Fault::None;
}

int Steps() {
    return counted.load();
}

void SkipDiskWaits(bool skip) {
    quick = skip;
}

} // namespace testsupport::filefaults

using testsupport::filefaults::Call;
using testsupport::filefaults::Faulty;
using testsupport::filefaults::quick;

extern "C" {

int fsync(int fd) {
    if (Faulty(Call::Fsync)) return errno = EIO, -1;
    if (quick.load()) return 0;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

int rename(const char* from, const char* to) {
    if (Faulty(Call::Rename)) return errno = EIO, -1;
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int link(const char* from, const char* to) {
    if (Faulty(Call::Link)) return errno = EIO, -1;
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int unlink(const char* path) {
    if (Faulty(Call::Unlink)) return errno = EIO, -1;
    return ::unlinkat(AT_FDCWD, path, 0);
}
}
