/*
 * Test switches on the shared display report: the mode list is replaced under its lock, and the
 * create-failure flag is set.
 */
#include "tests/support/seams/DisplaySeams.h"

#include "platform/DisplayReport.h"

namespace platform {

void SetDisplayModesForTest(std::vector<DisplayMode> modes) {
    DisplayReport& report = TheDisplayReport();
    std::lock_guard<std::mutex> g(report.lock);
    report.modes = std::move(modes);
}

void SetDirectDrawCreateFailsForTest(bool fails) {
    TheDisplayReport().createFails = fails;
}

} // namespace platform
