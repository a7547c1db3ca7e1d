#include "Program/NetworkStartReport.h"
#include "Program/GameController.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testsupport::TempFolder;

// The stations of a test append their lines to one report: a line is there whole or not at all,
// so a full disk never leaves part of one for the next station's line to follow.
TEST(NetworkStartReport, ALineTheDiskCutsShortLeavesTheReportAsItWas) {
    TempFolder folder;
    const std::string report = (folder.path() / "report.txt").string();
    setenv("KARDOL_NET_REPORT", report.c_str(), 1);
    const std::string earlier = "random=1 stage=2 type=0 options=0,0,0,0 slots=0 choices=0\n";
    TempFolder::Write(report, earlier);
    auto* controller = new GameController;
    {
        testsupport::FileSizeLimit full(earlier.size() + 10);
        ReportNetworkStart(*controller);
    }
    EXPECT_EQ(TempFolder::Read(report), earlier);
    ReportNetworkStart(*controller);
    const std::string now = TempFolder::Read(report);
    ASSERT_EQ(now.rfind(earlier, 0), 0u);
    const std::string line = now.substr(earlier.size());
    EXPECT_EQ(line.rfind("random=", 0), 0u);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    unsetenv("KARDOL_NET_REPORT");
    controller->FreeResources();
    delete controller;
}

} // namespace
