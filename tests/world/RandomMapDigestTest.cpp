// Generated maps recorded as they are: for a few seeds and sizes, a digest of the three files
// the generator writes. Every peer of a game must lay the same map from the same seed, release
// after release; a change to any byte fails here.
#include "RandomMapGeneratorFixture.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using namespace randommaptest;

uint64_t FileDigest(const char* name, uint64_t h) {
    std::ifstream f(name, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    for (char c : bytes) {
        h ^= uint8_t(c);
        h *= 0x100000001B3ull;
    }
    h ^= bytes.size();
    return h * 0x100000001B3ull;
}

struct MapCase {
    int32_t blocks; // the size row's first column: the map is 20 x 60 cells a block
    uint32_t seed;
    uint64_t digest;
};

// clang-format off
const MapCase kMaps[] = {
    {6, 1, 0x68A660C2DB8E7633ull},
    {6, 2, 0x06DB00262D25A727ull},
    {12, 3, 0x2D65D943D0B00ECEull},
    {21, 4, 0xDE67BE4357D73C92ull},
    {38, 5, 0x7A31C842F2126154ull},
};
// clang-format on

TEST(RandomMapDigest, SeedsLayTheRecordedMaps) {
    std::string recorded;
    for (const MapCase& c : kMaps) {
        Generation g(2, 13);
        g.AddGroupCities({{1, 0}, {2, 2}, {3, 3}, {4, 6, 1}, {5, 10}, {6, 0}});
        g.options.sizeIndex = 14;
        g.options.resourceLevel = 3;
        g.settings.rows[14][0] = c.blocks;
        ASSERT_TRUE(g.Run(c.seed)) << c.blocks << " blocks, seed " << c.seed;
        uint64_t h = 0xCBF29CE484222325ull;
        for (const char* name : {"Virtual.m", "Virtual.x", "Virtual.dor"})
            h = FileDigest(name, h);
        char line[80];
        std::snprintf(line, sizeof line, "    {%d, %u, 0x%016" PRIX64 "ull},\n", c.blocks, c.seed, h);
        recorded += line;
        EXPECT_EQ(h, c.digest) << c.blocks << " blocks, seed " << c.seed;
    }
    if (HasFailure()) std::printf("kMaps as the code gives them now:\n%s", recorded.c_str());
}

} // namespace
