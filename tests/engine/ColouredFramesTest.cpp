#include "engine/ColouredFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Table = std::array<uint16_t, 256>;

Table Colours(uint16_t base) {
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint16_t(base + i * 3);
    return t;
}

// Whether `copy` holds the frame's pixels looked up one by one, as a troop's frame is drawn
// without a copy.
bool Holds(const uint16_t* copy, const std::vector<uint8_t>& pixels, int w, int h, bool mirrored,
           const Table& colours) {
    if (!copy) return false;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (copy[r * w + c] != colours[pixels[size_t(r * w + (mirrored ? w - 1 - c : c))]]) return false;
    return true;
}

// One frame asked for in every facing and colour table, over and over: each answer is its own
// copy, and asking again gives the same copy back.
TEST(ColouredFrames, EachFacingAndColourTableHasItsOwnCopy) {
    constexpr int w = 5, h = 3;
    std::vector<uint8_t> pixels(w * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 17 % 7);
    const Table red = Colours(0x1000), blue = Colours(0x2000);
    const struct Case {
        const char* what;
        bool mirrored;
        const Table* colours;
    } cases[] = {{"red", false, &red},
                 {"red, mirrored", true, &red},
                 {"blue", false, &blue},
                 {"blue, mirrored", true, &blue}};
    ColouredFrames frames;
    std::vector<const uint16_t*> copies;
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const uint16_t* copy = frames.Find(pixels.data(), w, h, c.mirrored, c.colours->data());
            EXPECT_TRUE(Holds(copy, pixels, w, h, c.mirrored, *c.colours)) << c.what;
            if (round == 0)
                copies.push_back(copy);
            else
                EXPECT_EQ(copy, copies[i]) << c.what << ": made again";
        }
    EXPECT_EQ(frames.Count(), std::size(cases));
    // The same table in another array is the same colours: no new copy.
    const Table redAgain = red;
    EXPECT_EQ(frames.Find(pixels.data(), w, h, false, redAgain.data()), copies[0]);
    // A frame of the same bytes seen through other dimensions is another frame.
    const uint16_t* tall = frames.Find(pixels.data(), 3, 5, false, red.data());
    EXPECT_TRUE(Holds(tall, pixels, 3, 5, false, red));
    EXPECT_NE(tall, copies[0]);
}

// Past the bounds (more colour tables, copies or pixels than kept), the copies are made again:
// every answer is still right and the number kept stays bounded.
TEST(ColouredFrames, ManyFramesAndTablesStayRightAndBounded) {
    // Small blocks where a few frames are to fill them.
    constexpr size_t kBlockPixels = 4 * 50 * 60, kBlocks = 3;
    constexpr size_t kBig = ColouredFrames::kBlockPixels, kMany = ColouredFrames::kMaxBlocks;
    const struct Case {
        const char* what;
        int w, h;
        int frames;
        int tables;
        size_t blockPixels, blocks;
    } cases[] = {
        {"more tables than kept", 40, 30, 2, int(ColouredFrames::kMaxTables) + 5, kBig, kMany},
        {"more frames than slots", 8, 6, int(ColouredFrames::kSlots), 1, kBig, kMany},
        {"more pixels than the blocks hold", 50, 60, int(kBlockPixels * kBlocks / (50 * 60) / 4 + 3), 4,
         kBlockPixels, kBlocks},
        {"frames as large as a block", 40, 300, 3, 2, kBlockPixels, kBlocks},
    };
    for (const Case& c : cases) {
        const int w = c.w, h = c.h;
        std::vector<std::vector<uint8_t>> pixels(size_t(c.frames), std::vector<uint8_t>(w * h));
        for (size_t f = 0; f < pixels.size(); ++f)
            for (size_t i = 0; i < pixels[f].size(); ++i)
                pixels[f][i] = uint8_t((f * 31 + i * 7) % 251);
        std::vector<Table> tables;
        for (int t = 0; t < c.tables; ++t)
            tables.push_back(Colours(uint16_t(t * 0x101)));
        ColouredFrames frames(c.blockPixels, c.blocks);
        int wrong = 0;
        for (int round = 0; round < 2; ++round)
            for (size_t f = 0; f < pixels.size(); ++f)
                for (const Table& t : tables) {
                    const bool mirrored = (f + size_t(round)) % 2 == 1;
                    const uint16_t* copy = frames.Find(pixels[f].data(), w, h, mirrored, t.data());
                    wrong += !Holds(copy, pixels[f], w, h, mirrored, t);
                }
        EXPECT_EQ(wrong, 0) << c.what;
        EXPECT_LE(frames.Count(), ColouredFrames::kSlots * 3 / 4) << c.what;
    }
}

TEST(ColouredFrames, NothingForEmptyOrOversizedFrames) {
    const Table t = Colours(0x1000);
    std::vector<uint8_t> pixels(16, 1);
    ColouredFrames frames;
    EXPECT_EQ(frames.Find(nullptr, 4, 4, false, t.data()), nullptr);
    EXPECT_EQ(frames.Find(pixels.data(), 0, 4, false, t.data()), nullptr);
    EXPECT_EQ(frames.Find(pixels.data(), 4, -1, false, t.data()), nullptr);
    // Larger than a block: the caller colours it as it draws.
    EXPECT_EQ(frames.Find(pixels.data(), int(ColouredFrames::kBlockPixels), 2, false, t.data()), nullptr);
    EXPECT_EQ(frames.Count(), 0u);
}

} // namespace
