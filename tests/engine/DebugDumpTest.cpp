/*
 * Checks DebugDump and DebugWait. DebugDump writes the first DebugTableCount values of DebugTable
 * to a debug text file, each number followed by a comma. DebugWait busy-waits on the platform
 * clock. TempFolder gives each test its own folder, FileSizeLimit makes the disk fill, and
 * ManualClock advances on each read.
 */
#include "engine/DebugDump.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include "platform/Time.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

TEST(DebugDump, WritesTheTableWithLineBreaksAndReplacesTheFile) {
    TempFolder folder;
    TempFolder::Write("Debug.TXT", "an older, longer dump");
    const int32_t values[] = {5, 7, DebugLineBreak, 3, -12};
    for (int i = 0; i < 5; ++i)
        DebugTable[i] = values[i];
    DebugTableCount = 5;
    DebugDump();
    EXPECT_EQ(TempFolder::Read("Debug.TXT"), "5,7,\r\n3,-12,");

    DebugTableCount = 0;
    DebugDump();
    EXPECT_EQ(TempFolder::Read("Debug.TXT"), "");

    DebugTableCount = -3; // a damaged count writes nothing and reads nothing outside the table
    DebugDump();
    EXPECT_EQ(TempFolder::Read("Debug.TXT"), "");
    // A count past the capacity still yields a dump.
    DebugTableCount = DebugTableCapacity + 100;
    DebugDump();
    EXPECT_EQ(TempFolder::Read("Debug.TXT").size() > 0, true);
    DebugTableCount = 0;

    // The hooks have no output; the calls need only return.
    DebugHookInt(2);
    DebugHookVoid();
    DebugHookVoid2();
    DebugHookVoid3();
    DebugHookVoid4();
}

// A dump the disk has no room for leaves the last one whole.
TEST(DebugDump, ADumpTheDiskCutsShortLeavesTheLastOne) {
    TempFolder folder;
    TempFolder::Write("debug.txt", "1,2,");
    for (int i = 0; i < 100; ++i)
        DebugTable[i] = 1000 + i;
    DebugTableCount = 100;
    {
        // 100 five-character values need 500 bytes, far past 64. The dump fails, the old file is
        // kept, and no second file is left beside it.
        testsupport::FileSizeLimit full(64);
        DebugDump();
    }
    DebugTableCount = 0;
    EXPECT_EQ(TempFolder::Read("debug.txt"), "1,2,");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(DebugDump, DebugWaitStartsAgainWhenANewMinuteBegins) {
    {
        platform::ManualClock clock(10000, 50, 0); // 00:00:10.000, every read 50 ms later
        DebugWait(300);
        EXPECT_GE(clock.Now(), 10300u);
        EXPECT_LT(clock.Now(), 10400u);
    }
    {
        // A plain 300 ms wait from 59900 would end near 60200. Because it starts again when the
        // minute turns at 60000, it ends at 60300 or later.
        platform::ManualClock clock(59900, 50, 0); // the minute turns over during the wait
        DebugWait(300);
        EXPECT_GE(clock.Now(), 60300u);
        EXPECT_LT(clock.Now(), 60400u);
    }
}

} // namespace
