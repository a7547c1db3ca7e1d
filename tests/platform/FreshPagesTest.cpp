#include "platform/FreshPages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace {

bool AllAre(const unsigned char* bytes, size_t n, unsigned char value) {
    return std::all_of(bytes, bytes + n, [value](unsigned char b) { return b == value; });
}

// A block taken again where a dirty one was given back still comes zeroed, at every size from
// one byte to several large pages.
TEST(FreshPages, BlocksComeZeroedWhateverTheMemoryHeldBefore) {
    for (const size_t bytes : {size_t(0), size_t(1), size_t(4095), size_t(65536), size_t(65536 + 4097),
                               size_t(960000), size_t(3) << 20}) {
        SCOPED_TRACE(bytes);
        for (int round = 0; round < 3; ++round) {
            auto block = TakeZeroedBlock(bytes);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(AllAre(block.get(), bytes, 0));
            std::memset(block.get(), 0xA5, std::max<size_t>(bytes, 1));
        }
    }
}

// Bringing pages in never changes what they hold, whatever the block's alignment and size, and a
// null or tiny block is left alone.
TEST(FreshPages, MakingPagesPresentKeepsTheirContents) {
    std::vector<unsigned char> bytes(300000, 7);
    MakePagesPresent(bytes.data() + 1, bytes.size() - 3);
    MakePagesPresent(bytes.data(), 10);
    MakePagesPresent(nullptr, size_t(1) << 20);
    EXPECT_TRUE(AllAre(bytes.data(), bytes.size(), 7));

    std::vector<uint16_t> values{1, 2, 3};
    ResizeWithPagesPresent(values, 200000);
    ASSERT_EQ(values.size(), 200000u);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 3);
    EXPECT_TRUE(std::all_of(values.begin() + 3, values.end(), [](uint16_t v) { return v == 0; }));
    ResizeWithPagesPresent(values, 2);
    EXPECT_EQ(values, (std::vector<uint16_t>{1, 2}));
}

} // namespace
