#include "world/LargePageAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t, LargePageAllocator<uint8_t>>;

// A large block given back serves the next block of its size, which a new vector still starts
// zeroed; a block in use or of another size is never handed out twice.
TEST(LargePages, BlockGivenBackServesTheNextOfItsSize) {
    constexpr size_t kSize = size_t(5) << 20;
    const uint8_t* first = nullptr;
    {
        Bytes a(kSize, 0xAB);
        first = a.data();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % largepages::kLargePage, 0u);
    }
    Bytes b(kSize);
    EXPECT_EQ(b.data(), first);
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; }));
    Bytes c(kSize);
    EXPECT_NE(c.data(), b.data());
    Bytes other(size_t(9) << 20);
    EXPECT_NE(other.data(), b.data());
    EXPECT_NE(other.data(), c.data());
}

} // namespace
