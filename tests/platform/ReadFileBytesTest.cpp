#include "platform/Files.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

// A whole file comes back byte for byte, whatever the case of its name; a missing file, a file
// over the limit and a name outside the folder give nothing.
TEST(ReadFileBytes, TakesAWholeFileWithinItsLimitAndNothingElse) {
    testsupport::TempFolder folder;
    folder.Put("old.bin", {'a', 'b', 'c', '\0', 'e', 'f'});

    const auto bytes = ReadFileBytes("OLD.BIN");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{'a', 'b', 'c', '\0', 'e', 'f'}));
    EXPECT_TRUE(ReadFileBytes("old.bin", 6));

    EXPECT_FALSE(ReadFileBytes("missing.bin"));
    EXPECT_FALSE(ReadFileBytes("old.bin", 5));
    EXPECT_FALSE(ReadFileBytes("old.bin", 0));
    EXPECT_FALSE(ReadFileBytes("../old.bin"));

    folder.Put("empty.bin", {});
    const auto empty = ReadFileBytes("empty.bin");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}
