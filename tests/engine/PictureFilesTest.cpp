/*
 * Tests the 8-bit picture formats and their helpers on files built by the storefix builders.
 * BmpFile checks every header field against the bytes it has before giving rows and a palette.
 * DecodePcx gives a 4-byte header followed by pixels and fills the colour tables. FlicPlayer
 * decodes frames into one buffer it can save and restore. The Palette8 and Backgrounds helpers
 * build, fade and rotate palettes, choose stage file names and copy a picture onto the display
 * surfaces through TheBackgroundHooks and TheResourceStore.
 */
#include "DrawingFixture.h"
#include "engine/Backgrounds.h"
#include "engine/BmpFile.h"
#include "engine/FlicPlayer.h"
#include "engine/Palette8.h"
#include "engine/PcxFile.h"
#include "engine/PixelFormat.h"
#include "engine/ResourceStore.h"
#include "fuzz/seeds/builders/StoreFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

using storefix::Bytes;

TEST(BmpFile, ReadsBottomUpAndTopDownRowsAndThePalette) {
    for (bool topDown : {false, true}) {
        BmpFile bmp(storefix::BmpFile8(5, 3, topDown));
        ASSERT_TRUE(bmp.ok()) << topDown;
        EXPECT_EQ(bmp.Width(), 5);
        EXPECT_EQ(bmp.Height(), 3);
        // Five one-byte pixels are padded to a row of 8, a multiple of 4.
        EXPECT_EQ(bmp.RowSize(), 8);
        EXPECT_EQ(bmp.BitsPerPixel(), 8);
        EXPECT_EQ(bmp.ColourCount(), 256);
        // Row(0) is the top row in both layouts. The fixture stores x + 2y, so (4, 0) is 4 and (1,
        // 2) is 5.
        EXPECT_EQ(bmp.Row(0)[4], 4);
        EXPECT_EQ(bmp.Row(2)[1], 5); // (x + 2y)
        uint8_t rgb[768];
        bmp.Palette(rgb);
        EXPECT_EQ(rgb[3 * 10], 10);
        EXPECT_EQ(rgb[3 * 10 + 1], 245);
        EXPECT_EQ(rgb[3 * 10 + 2], 5);
    }
}

TEST(BmpFile, RejectsHeadersTheFileCannotHold) {
    const Bytes good = storefix::BmpFile8(5, 3);
    // Overwrites a copy of the good file at a byte offset of the standard BMP header.
    auto patched = [&](size_t at, std::vector<uint8_t> v) {
        Bytes b = good;
        std::copy(v.begin(), v.end(), b.begin() + ptrdiff_t(at));
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
    };
    Bytes cut = good;
    cut.resize(cut.size() - 1);
    const Case cases[] = {
        {"good", good, true},
        {"not BM", patched(0, {'X'}), false},
        {"info size", patched(14, {41}), false},
        {"planes", patched(26, {2}), false},
        {"16 bits", patched(28, {16}), false},
        {"compressed", patched(30, {1}), false},
        {"zero width", patched(18, {0, 0, 0, 0}), false},
        {"huge height", patched(22, {0, 0, 0, 0x40}), false},
        {"image size too small", patched(34, {1, 0, 0, 0}), false},
        {"image size 0 is the rows", patched(34, {0, 0, 0, 0}), true},
        {"pixels cut short", cut, false},
        {"palette cut short", Bytes(good.begin(), good.begin() + 60), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BmpFile(c.bytes).ok(), c.ok) << c.name;
}

TEST(PcxFile, DecodesRunsAndThePaletteWithItsKeyColours) {
    const Bytes file = storefix::PcxFile8(5, 3);
    const Bytes pic = DecodePcx(file);
    // The 4 header bytes come before 5 × 3 = 15 pixels.
    ASSERT_EQ(pic.size(), 4u + 15u);
    EXPECT_EQ(pic[0], 4);
    EXPECT_EQ(pic[2], 2);
    // The fixture stores 3x + y. At (4, 2) that is 14, at offset 4 + 2 × 5 + 4.
    EXPECT_EQ(pic[4 + 2 * 5 + 4], (4 * 3 + 2) % 256);
    EXPECT_EQ(PcxColourTable[6 * 1 + 2], 1);
    EXPECT_EQ(PcxColourTable[6 * 1 + 3], 2);
    // Each PcxColourTable entry is 6 bytes, beginning with a little-endian 565 value. Entry 100 is
    // (100, 200, 44), which packs to (96 << 8) | (200 << 3) | 5.
    const uint16_t p = uint16_t(PcxColourTable[6 * 100] | PcxColourTable[6 * 100 + 1] << 8);
    EXPECT_EQ(p, uint16_t(((100 & 0xF8) << 8) | ((200 & 0xFC) << 3) | (300 % 256 >> 3)));
    EXPECT_EQ(PcxColourTable[6 * 255 + 2], 0);
    EXPECT_EQ(PcxKeyColours[1][0], 255);
    EXPECT_EQ(PcxKeyColours[1][1], uint8_t(510));

    Bytes bad = file;
    bad[0] = 9;
    EXPECT_TRUE(DecodePcx(bad).empty());
    bad = file;
    bad[66] = 2; // bytes per line below the width
    bad[67] = 0;
    EXPECT_TRUE(DecodePcx(bad).empty());
    // The 128-byte header, the 768-byte palette and 4 pixel bytes are fewer than 15.
    bad = Bytes(file.begin(), file.begin() + 128 + 768 + 4); // rows not all there
    EXPECT_TRUE(DecodePcx(bad).empty());
    EXPECT_TRUE(DecodePcx({}).empty());
}

TEST(FlicPlayer, PlaysBothFramesAndSavesAndRestoresTheBuffer) {
    FlicPlayer flic;
    ASSERT_TRUE(flic.Open(storefix::FlicFile(4, 3)));
    EXPECT_EQ(flic.Width(), 4);
    EXPECT_EQ(flic.FrameCount(), 2);
    ASSERT_TRUE(flic.NextFrame());
    // The first frame carries the palette, and TakePaletteChanged reports it.
    EXPECT_TRUE(flic.TakePaletteChanged());
    EXPECT_EQ(flic.Palette()[3 * 200], 200);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(flic.Frame()[i], 7) << i;
    // The buffer is saved before the second frame changes pixel (1, 1) from 7 to 9, and
    // RestoreFrame puts the 7 back.
    flic.SaveFrame();
    ASSERT_TRUE(flic.NextFrame());
    EXPECT_EQ(flic.Frame()[4 + 1], 9);
    EXPECT_EQ(flic.Frame()[4 + 2], 7);
    EXPECT_EQ(flic.Frame()[0], 7);
    flic.RestoreFrame();
    EXPECT_EQ(flic.Frame()[5], 7);
    // After the last frame, play wraps to the first, so CurrentFrame reads 1.
    ASSERT_TRUE(flic.NextFrame()); // wraps to the first frame
    EXPECT_EQ(flic.CurrentFrame(), 1);

    Bytes cut = storefix::FlicFile(4, 3);
    cut.resize(cut.size() - 3);
    // Three bytes short, only the second frame is unreadable. Open still succeeds, and the failure
    // shows on the second NextFrame.
    ASSERT_TRUE(flic.Open(cut));
    EXPECT_TRUE(flic.NextFrame());
    EXPECT_FALSE(flic.NextFrame());
    Bytes bad = storefix::FlicFile(4, 3);
    // Byte 4 begins the FLIC type word, and a wrong type makes Open fail. After that, NextFrame
    // plays nothing.
    bad[4] = 0x34;
    EXPECT_FALSE(flic.Open(bad));
    EXPECT_FALSE(flic.NextFrame());
}

// A last frame, and its last part, may claim the pad byte that rounds them to an even size where
// the file ends without it: the frame still plays. A chunk claiming more than that is refused.
TEST(FlicPlayer, ALastFrameShortOfItsPadBytePlays) {
    const Bytes whole = storefix::FlicFile(4, 3);
    auto u32At = [](const Bytes& b, size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    };
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // The header is 128 bytes and the first frame's size is its first field, so this is the second
    // frame's offset. That frame reaches the end of the file.
    const size_t second = 128 + u32At(whole, 128);
    ASSERT_EQ(second + u32At(whole, second), whole.size());
    const struct {
        const char* name;
        int missing;
        bool plays;
    } cases[] = {{"whole", 0, true}, {"without its pad byte", 1, true}, {"one byte more short", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second frame's one part, DELTA_FLC, gets a spare data byte and the pad byte after it.
        Bytes file = whole;
        file.push_back(0x55);
        file.push_back(0);
        put32(file, second, u32At(whole, second) + 2);
        // Past the 16-byte frame header lies the size of its only chunk, which grows by the same 2
        // bytes as the frame.
        put32(file, second + 16, u32At(whole, second + 16) + 2);
        file.resize(file.size() - size_t(c.missing));
        FlicPlayer flic;
        ASSERT_TRUE(flic.Open(file));
        ASSERT_TRUE(flic.NextFrame());
        EXPECT_EQ(flic.NextFrame(), c.plays);
        if (c.plays) EXPECT_EQ(flic.Frame()[4 + 1], 9);
    }
}

TEST(Palette8, CreatesRotatesAndFades) {
    uint8_t rgb[768];
    for (int i = 0; i < 768; ++i)
        rgb[i] = uint8_t(i);
    DirectDrawPalette8* p = CreatePalette8(rgb, false);
    // rgb[i] is i, so entry 1 has green rgb[4] = 4. Entries 0 and 255 get no flags, and those
    // between get PC_NOCOLLAPSE.
    EXPECT_EQ(p->entries[1].green, 4);
    EXPECT_EQ(p->entries[0].flags, 0);
    EXPECT_EQ(p->entries[1].flags, PC_NOCOLLAPSE);
    EXPECT_EQ(p->entries[255].flags, 0);
    DirectDrawPalette8* w = CreatePalette8(rgb, true);
    EXPECT_EQ(w->entries[255].red, 255);
    EXPECT_EQ(w->entries[1].red, 128);
    EXPECT_EQ(w->entries[10].red, 30);
    int waits = 0;
    // The wait callback is a lambda with no captures, so it reaches the counter through a static.
    static int* counter;
    counter = &waits;
    FadePaletteToBlack(p, rgb, 32, [] { ++*counter; });
    // A fade over 32 steps calls the wait 16 times and ends at black.
    EXPECT_EQ(waits, 16);
    EXPECT_EQ(p->entries[100].red, 0);
    delete p;
    delete w;
    delete CreateBlackPalette8();
    RotatePaletteRange(rgb, 2, 3);
    // Rotating entries 2–4 by one moves entry 4 (red 12) to 2 and entry 2 (red 6) to 3.
    EXPECT_EQ(rgb[6], 12); // entry 4 moved to 2
    EXPECT_EQ(rgb[9], 6);
    RotatePaletteRange(rgb, 250, 10); // past the table: nothing
}

TEST(Backgrounds, PathsForStagesFallBackToTheDefaults) {
    testsupport::TempFolder folder;
    static int stage = 7;
    TheBackgroundHooks.stageNumber = [] { return stage; };
    char path[64];
    // Without a file for stage 7, screen 8 falls back to BigMap00.
    BackgroundPath(8, path, sizeof path);
    EXPECT_STREQ(path, "BigMap00.bmp");
    // A file named bigmap07.bmp in lower case is found, and the name comes back as BigMap07.bmp.
    storefix::WriteBytes(folder.path() / "bigmap07.bmp", {1});
    BackgroundPath(8, path, sizeof path);
    EXPECT_STREQ(path, "BigMap07.bmp");
    BackgroundPath(20, path, sizeof path);
    EXPECT_STREQ(path, "Story11.bmp");
    BackgroundPath(14, path, sizeof path);
    EXPECT_STREQ(path, "mainmenu.bmp");
    BackgroundPath(21, path, sizeof path);
    // Screen 21 has no background and gives an empty path.
    EXPECT_STREQ(path, "");
    // Hooks are global, so each test clears them for the next.
    TheBackgroundHooks = {};
}

TEST(Backgrounds, CopiesOnlyWhatThePictureCovers) {
    testsupport::TempFolder folder;
    storefix::WriteStoreFolder(folder.path());
    TestDisplay display(565);
    for (int i = 0; i < 256; ++i)
        Palette16[i] = uint16_t(0x1000 + i);
    static int recorded = -1, resets = 0;
    TheBackgroundHooks.recordNumber = [](int n) { recorded = n; };
    TheBackgroundHooks.resetBackground = [] { ++resets; };
    ResourceStore store;
    TheResourceStore = &store;
    store.CreateWorkSurfaces();
    // Fill the back surface so that the uncovered part shows.
    platform::Surface* back = GetBackSurface();
    platform::DDSURFACEDESC2 d;
    ASSERT_EQ(back->Lock(nullptr, &d, platform::DDLOCK_WAIT), platform::DD_OK);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch)[x] = 0x5555;
    back->Unlock(nullptr);
    EXPECT_EQ(LoadScreenBackground(0), 1); // "title.bmp", 5 x 3
    EXPECT_EQ(recorded, 0);
    EXPECT_EQ(resets, 1);
    // (4, 2) holds index 4 + 2 × 2 = 8. (5, 0) and (0, 3) lie just past the 5 × 3 picture and keep
    // the fill.
    EXPECT_EQ(back->PixelAt(4, 2), 0x1000 + 8);
    EXPECT_EQ(back->PixelAt(5, 0), 0x5555);
    EXPECT_EQ(back->PixelAt(0, 3), 0x5555);
    // The primary surface gets the picture too, and GlobalPalette8 takes its palette.
    EXPECT_EQ(GetPrimarySurface()->PixelAt(1, 1), 0x1000 + 3);
    EXPECT_EQ(GlobalPalette8[3 * 10], 10);
    // A missing file and a negative number both give 0, not 1.
    EXPECT_EQ(LoadScreenBackground(2), 0); // missing
    EXPECT_EQ(LoadScreenBackground(-1), 0);
    TheBackgroundHooks = {};
    TheResourceStore = nullptr;
}
