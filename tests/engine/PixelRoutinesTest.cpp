#include "engine/PixelRoutines.h"

#include "platform/Surface.h"
#include "tests/support/seams/SurfaceProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pixel block with padding past each row and guard rows above and below, so that a write
// outside the block shows.
struct Block {
    static constexpr uint16_t kGuard = 0xDEAD;
    int width, height, pitch;
    std::vector<uint16_t> store;
    Block(int w, int h, uint16_t fill = 0, int pad = 5)
        : width(w), height(h), pitch(w + pad), store(static_cast<size_t>(pitch) * (h + 2), kGuard) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = fill;
    }
    uint16_t& at(int x, int y) { return store[static_cast<size_t>(y + 1) * pitch + x]; }
    PixelBuffer16 buffer() { return {&at(0, 0), pitch, width, height}; }
    ConstPixelBuffer16 source() { return {&at(0, 0), pitch, width, height}; }
    bool guardsIntact() {
        for (int y = -1; y <= height; ++y)
            for (int x = 0; x < pitch; ++x)
                if ((y < 0 || y >= height || x >= width) &&
                    store[static_cast<size_t>(y + 1) * pitch + x] != kGuard)
                    return false;
        return true;
    }
};

// A surface that is released at the end of the test.
struct TestSurface {
    platform::Surface* s;
    TestSurface(int w, int h, int layout = platform::kLayout565, int pitch = 0)
        : s(new platform::Surface(w, h, layout, pitch, platform::DDSCAPS_OFFSCREENPLAIN)) {}
    ~TestSurface() { s->Release(); }
    void set(int x, int y, uint16_t v) {
        platform::DDSURFACEDESC2 d;
        ASSERT_EQ(s->Lock(nullptr, &d, platform::DDLOCK_WAIT), platform::DD_OK);
        reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch)[x] = v;
        s->Unlock(nullptr);
    }
    int count(uint16_t v) {
        int n = 0;
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x)
                n += s->PixelAt(x, y) == v;
        return n;
    }
};

} // namespace

TEST(PixelRoutinesTest, FillAndCopyWriteExactlyCountPixels) {
    std::vector<uint16_t> a(10, 7), b{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    FillPixels16(a.data() + 2, 0xABCD, 5);
    EXPECT_EQ(a, (std::vector<uint16_t>{7, 7, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 7, 7, 7}));
    CopyPixels16(a.data() + 1, b.data(), 3);
    EXPECT_EQ(a, (std::vector<uint16_t>{7, 1, 2, 3, 0xABCD, 0xABCD, 0xABCD, 7, 7, 7}));
    FillPixels16(a.data(), 0, 0);
    CopyPixels16(a.data(), b.data(), -3);
    EXPECT_EQ(a[0], 7);
}

TEST(PixelRoutinesTest, KeyedBlitSkipsZeroAndIsCutAtEveryEdge) {
    // The source has a hole of 0 in its middle: the destination keeps its pixel there.
    Block src(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            src.at(x, y) = static_cast<uint16_t>(0x100 + y * 16 + x);
    src.at(2, 2) = 0;
    struct Case {
        int x, y, inX, inY, w, h;
    } cases[] = {
        {3, 2, 0, 0, 6, 5},   {0, 0, 1, 1, 4, 3},   {-2, -3, 0, 0, 6, 5},   {17, 8, 0, 0, 6, 5},
        {19, 11, 0, 0, 6, 5}, {3, 3, -2, -1, 6, 5}, {3, 3, 4, 3, 6, 5},     {0, 0, 0, 0, 0, 5},
        {0, 0, 0, 0, 6, 0},   {-40, 0, 0, 0, 6, 5}, {5, 5, 0, 0, 100, 100},
    };
    for (const auto& c : cases) {
        Block dst(20, 12, 0x7777);
        BlitColorKeyed16(dst.buffer(), c.x, c.y, src.source(), c.inX, c.inY, c.w, c.h);
        // Expected: every pixel of the rectangle that lies inside both blocks, as without clipping.
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) {
                int sx = x - c.x + c.inX, sy = y - c.y + c.inY;
                bool inRect = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                bool inSrc = sx >= 0 && sx < src.width && sy >= 0 && sy < src.height;
                uint16_t want = 0x7777;
                if (inRect && inSrc && src.at(sx, sy) != 0) want = src.at(sx, sy);
                ASSERT_EQ(dst.at(x, y), want) << c.x << "," << c.y << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.guardsIntact());
    }
}

TEST(PixelRoutinesTest, OutlineSurroundsKeyRunsExceptPastTheLastRowAndColumn) {
    const uint16_t key = 0xFFFF, line = 0x0800;
    {
        Block b(12, 10);
        b.at(5, 5) = key;
        OutlineColourPixels16(b.buffer(), key, line, 10, 12);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                bool outline = (x == 5 && (y == 4 || y == 6)) || (y == 5 && (x == 4 || x == 6));
                EXPECT_EQ(b.at(x, y), outline ? line : (x == 5 && y == 5 ? key : 0)) << x << "," << y;
            }
    }
    {
        // A run touching the last row and column gets no outline below or right of it, and the
        // pixels beyond the treated rows and width are not looked at.
        Block b(8, 6);
        for (int x = 3; x < 8; ++x)
            b.at(x, 5) = key;
        b.at(1, 1) = key;
        OutlineColourPixels16(b.buffer(), key, line, 6, 8);
        EXPECT_EQ(b.at(2, 5), line);
        for (int x = 3; x < 8; ++x)
            EXPECT_EQ(b.at(x, 4), line);
        Block c(8, 6);
        c.at(1, 1) = key;
        OutlineColourPixels16(c.buffer(), key, line, 1, 8); // row 1 is outside the treated rows
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(c.at(x, y), x == 1 && y == 1 ? key : 0);
        EXPECT_TRUE(b.guardsIntact() && c.guardsIntact());
    }
    {
        // Width is cut to 1024 columns and rows and width to the surface.
        TestSurface s(1100, 4, platform::kLayout565, 2300);
        s.set(1030, 1, key);
        s.set(1000, 1, key);
        OutlineColourPixels(s.s, key, line, 50, 5000);
        EXPECT_EQ(s.count(line), 4);
        EXPECT_EQ(s.s->PixelAt(1030, 0), 0);
        EXPECT_EQ(s.s->PixelAt(1000, 0), line);
    }
    OutlineColourPixels(nullptr, key, line, 10, 10); // no surface: nothing to draw
}

TEST(PixelRoutinesTest, ClearSurfaceZeroesTheAreaUnlessTheSurfaceIsBusy) {
    TestSurface s(10, 6, platform::kLayout565, 32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            s.set(x, y, 0x4321);
    platform::SurfaceProbe::KeepBusy(*s.s, 1);
    ClearSurface16(s.s, 4, 3);
    EXPECT_EQ(s.count(0), 0); // busy: left as it was
    ClearSurface16(s.s, 4, 3);
    EXPECT_EQ(s.count(0), 12);
    EXPECT_EQ(s.s->PixelAt(3, 2), 0);
    EXPECT_EQ(s.s->PixelAt(4, 2), 0x4321);
    ClearSurface16(s.s, 400, 300); // cut to the surface
    EXPECT_EQ(s.count(0), 60);
    ClearSurface16(nullptr, 4, 4);
}
