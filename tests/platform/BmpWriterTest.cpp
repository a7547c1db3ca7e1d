#include "platform/BmpWriter.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::TempFolder;
namespace faults = testsupport::filefaults;

// A picture asked for by path (the frame dump) replaces the old one only once it is on the disk
// whole: a disk that cannot keep the new bytes, or refuses to put them in place, leaves the old
// picture and nothing beside it.
TEST(BmpWriter, APictureTheDiskCouldNotKeepLeavesTheOldOne) {
    const std::vector<uint16_t> pixels(16 * 8, 0xF800);
    for (const faults::Call call : {faults::Call::Fsync, faults::Call::Rename}) {
        TempFolder folder(TempFolder::Stay);
        const auto path = folder.path() / "frame.bmp";
        TempFolder::Write(path, "the picture of an earlier run");
        bool written = true;
        {
            faults::Scoped fault(faults::Fault::FailOne, 1, call);
            written = platform::WriteBmp16(path.string(), pixels.data(), 16, 8, 565);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(TempFolder::Read(path), "the picture of an earlier run");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
        ASSERT_TRUE(platform::WriteBmp16(path.string(), pixels.data(), 16, 8, 565));
        EXPECT_EQ(std::filesystem::file_size(path), 54u + 16 * 8 * 3);
    }
}

} // namespace
