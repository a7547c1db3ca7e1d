// The tests' file fault plan (tests/support/FileFaults) preloaded into a real program: the plan comes
// from KARDOL_FILE_FAULTS (FormatPlan's line), its folders from KARDOL_FILE_FAULTS_UNDER and
// KARDOL_FILE_FAULTS_MOUNT, and each counted step goes to the file KARDOL_FILE_FAULTS_LOG names. The
// settings are taken out of the environment, so that a program this one starts runs without faults.
#include "support/FileFaults.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void ArmFromEnvironment() {
    namespace ff = testsupport::filefaults;
    const char* text = std::getenv("KARDOL_FILE_FAULTS");
    ff::Plan plan;
    if (!text || !ff::ParsePlan(text, plan)) return;
    if (const char* under = std::getenv("KARDOL_FILE_FAULTS_UNDER")) plan.under = under;
    if (const char* mount = std::getenv("KARDOL_FILE_FAULTS_MOUNT")) plan.mount = mount;
    if (const char* log = std::getenv("KARDOL_FILE_FAULTS_LOG")) {
        const long fd = ::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) ff::WriteStepsTo(int(fd));
    }
    ff::SkipDiskWaits(std::getenv("KARDOL_FILE_FAULTS_QUICK") != nullptr);
    for (const char* name : {"KARDOL_FILE_FAULTS", "KARDOL_FILE_FAULTS_UNDER", "KARDOL_FILE_FAULTS_MOUNT",
                             "KARDOL_FILE_FAULTS_LOG", "KARDOL_FILE_FAULTS_QUICK"})
        ::unsetenv(name);
    ff::Arm(plan);
}

} // namespace
