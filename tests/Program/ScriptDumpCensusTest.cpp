#include "Program/ScriptDumpCensus.h"
#include "platform/ScriptMarks.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::TempFolder;
namespace faults = testsupport::filefaults;

// A scripted dump's census replaces the one of an earlier run only once the disk holds it whole: a
// disk that cannot keep it leaves the earlier census, and a later dump writes it afresh.
TEST(ScriptDumpCensus, ACensusTheDiskCouldNotKeepLeavesTheEarlierOne) {
    TempFolder folder;
    InstallScriptDumpCensus();
    TempFolder::Write("step.bmp.txt", "the census of an earlier run");
    {
        faults::Scoped fault(faults::Fault::FailFrom, 1, faults::Call::Fsync);
        platform::RunScriptDump("step.bmp");
    }
    EXPECT_EQ(TempFolder::Read("step.bmp.txt"), "the census of an earlier run");
    platform::RunScriptDump("step.bmp");
    EXPECT_EQ(TempFolder::Read("step.bmp.txt").rfind("mode ", 0), 0u);
    platform::SetScriptDumpHook(nullptr);
}

} // namespace
