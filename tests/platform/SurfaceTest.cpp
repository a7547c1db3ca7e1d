/*
 * Tests the software DirectDraw-style surfaces. It covers creation with zeroed 16-bit pixels in
 * 565 or 555 layout, locking all or part of a surface, BltFast and Blt with colour keys,
 * stretching and clipping, and blits that overlap. It also covers lock contention across threads,
 * lost and busy states, device contexts, the display object's cooperative levels and modes, and
 * BMP encoding. Surfaces are reference counted, so SurfaceRef releases each one at scope end.
 * Pixels are checked through PixelAt, or by locking and walking rows by lPitch, which is in bytes.
 * The probe headers let a test force a surface lost or busy and reset the presenter.
 */
#include "platform/Surface.h"
#include "platform/BmpWriter.h"
#include "platform/DirectDraw.h"
#include "platform/Present.h"
#include "tests/support/seams/PresentSeams.h"
#include "tests/support/seams/SurfaceProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Surfaces are released, not deleted.
struct SurfaceRef {
    Surface* s;
    // A pitch of 0 lets the surface choose its own row stride.
    SurfaceRef(int w, int h, int layout = kLayout565, int pitch = 0, uint32_t caps = DDSCAPS_OFFSCREENPLAIN)
        : s(new Surface(w, h, layout, pitch, caps)) {}
    // Release drops the reference that the constructor's new created.
    ~SurfaceRef() { s->Release(); }
    Surface* operator->() const { return s; }
    operator Surface*() const { return s; }
};

// Writes every pixel of the whole surface. Rows are reached by lPitch bytes, since the pitch can
// exceed the width times two.
void Fill(Surface* s, uint16_t value) {
    DDSURFACEDESC2 d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    for (uint32_t y = 0; y < d.dwHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch);
        for (uint32_t x = 0; x < d.dwWidth; ++x)
            row[x] = value;
    }
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
}

// Source 4 x 4: pixel value 1 + x + 4y, with the diagonal set to 0 (transparent).
void FillPattern(Surface* s) {
    DDSURFACEDESC2 d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    // For a 4 x 4 source, (1,0) holds 2 and (0,1) holds 5; these values reappear in the blit
    // expectations below.
    for (uint32_t y = 0; y < d.dwHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch);
        for (uint32_t x = 0; x < d.dwWidth; ++x)
            row[x] = x == y ? 0 : uint16_t(1 + x + 4 * y);
    }
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
}

// Makes the source key match the pattern's zero diagonal, which keyed blits then skip.
void SetKeyZero(Surface* s) {
    DDCOLORKEY key;
    ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
}

} // namespace

// A pitch of 0 gives width times two bytes, 5 x 2 = 10. A requested 26 is kept, while 4, too small
// for 10 bytes of pixels, falls back to 10. The red and green masks follow the layout, and blue is
// 0x1F in both.
TEST(SurfaceTest, CreatedZeroFilledWithPitchAndMasksOfItsLayout) {
    struct Case {
        int layout, pitch, wantPitch;
        uint32_t r, g;
    } cases[] = {{kLayout565, 0, 10, 0xF800, 0x07E0},
                 {kLayout555, 0, 10, 0x7C00, 0x03E0},
                 {kLayout565, 26, 26, 0xF800, 0x07E0},
                 {kLayout555, 4, 10, 0x7C00, 0x03E0}};
    for (const Case& c : cases) {
        SurfaceRef s(5, 3, c.layout, c.pitch);
        DDSURFACEDESC2 d;
        ASSERT_EQ(s->Lock(nullptr, &d, 0), DD_OK);
        EXPECT_EQ(d.lPitch, c.wantPitch);
        EXPECT_EQ(d.dwWidth, 5u);
        EXPECT_EQ(d.dwHeight, 3u);
        EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
        EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, c.r);
        EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, c.g);
        EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, 0x1Fu);
        const auto* bytes = static_cast<const uint8_t*>(d.lpSurface);
        // Every byte up to pitch times height is zero, row padding included.
        for (int i = 0; i < c.wantPitch * 3; ++i)
            ASSERT_EQ(bytes[i], 0) << i;
        EXPECT_EQ(s->Unlock(nullptr), DD_OK);
        DDPIXELFORMAT f;
        EXPECT_EQ(s->GetPixelFormat(&f), DD_OK);
        EXPECT_EQ(f.dwRBitMask, c.r);
    }
}

// Rectangles exclude their right and bottom edges, so {2,3,5,7} locks 3 x 4 pixels, and lpSurface
// points at pixel (2,3).
TEST(SurfaceTest, LockOfPartStartsAtItsCorner) {
    SurfaceRef s(8, 8, kLayout565, 32);
    RECT r{2, 3, 5, 7};
    DDSURFACEDESC2 d;
    ASSERT_EQ(s->Lock(&r, &d, DDLOCK_WAIT), DD_OK);
    EXPECT_EQ(d.dwWidth, 3u);
    EXPECT_EQ(d.dwHeight, 4u);
    *static_cast<uint16_t*>(d.lpSurface) = 0x1234;
    s->Unlock(&r);
    EXPECT_EQ(s->PixelAt(2, 3), 0x1234);
    // A right edge of 9 passes the width of 8, so the lock is refused.
    RECT outside{6, 6, 9, 8};
    EXPECT_EQ(s->Lock(&outside, &d, DDLOCK_WAIT), DDERR_INVALIDRECT);
}

// Each case blits the 4 x 4 pattern onto an 8 x 8 surface filled with 0x5555 and checks every
// pixel. A destination that fits exactly, as 4 + 4 = 8, is allowed; 5 + 4 = 9 is one past and
// refused. A negative position, a source right edge of 5 on a 4-wide source and a source of zero
// width are refused too. A refused blit must leave the destination untouched.
TEST(SurfaceTest, BltFastColourKeyAtEdgesAndRejectedRects) {
    struct Case {
        const char* name;
        int x, y;
        RECT src;
        uint32_t flags;
        HRESULT want;
    } cases[] = {
        {"top-left keyed", 0, 0, {0, 0, 4, 4}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT, DD_OK},
        {"bottom-right edge keyed", 4, 4, {0, 0, 4, 4}, DDBLTFAST_SRCCOLORKEY, DD_OK},
        {"part of source at right edge", 6, 0, {1, 1, 3, 4}, DDBLTFAST_SRCCOLORKEY, DD_OK},
        {"unkeyed copies zeros", 2, 2, {0, 0, 4, 4}, DDBLTFAST_NOCOLORKEY, DD_OK},
        {"one past right", 5, 0, {0, 0, 4, 4}, DDBLTFAST_SRCCOLORKEY, DDERR_INVALIDRECT},
        {"one past bottom", 0, 5, {0, 0, 4, 4}, DDBLTFAST_SRCCOLORKEY, DDERR_INVALIDRECT},
        {"negative x", -1, 0, {0, 0, 4, 4}, DDBLTFAST_SRCCOLORKEY, DDERR_INVALIDRECT},
        {"source past its edge", 0, 0, {2, 2, 5, 4}, DDBLTFAST_SRCCOLORKEY, DDERR_INVALIDRECT},
        {"empty source", 0, 0, {2, 2, 2, 4}, DDBLTFAST_SRCCOLORKEY, DDERR_INVALIDRECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRef src(4, 4, kLayout565, 12);
        SurfaceRef dst(8, 8, kLayout565, 20);
        FillPattern(src);
        SetKeyZero(src);
        Fill(dst, 0x5555);
        ASSERT_EQ(dst->BltFast(c.x, c.y, src, &c.src, c.flags), c.want);
        const bool keyed = c.flags & DDBLTFAST_SRCCOLORKEY;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                uint16_t want = 0x5555;
                // sx and sy map a destination pixel back to the source pixel it came from. Only
                // pixels inside the rectangle of a successful blit change, and keyed zero pixels
                // keep 0x5555.
                const int sx = x - c.x + c.src.left, sy = y - c.y + c.src.top;
                const bool inside = c.want == DD_OK && x >= c.x && y >= c.y &&
                                    x < c.x + c.src.right - c.src.left && y < c.y + c.src.bottom - c.src.top;
                if (inside) {
                    const uint16_t p = sx == sy ? 0 : uint16_t(1 + sx + 4 * sy);
                    if (!(keyed && p == 0)) want = p;
                }
                ASSERT_EQ(dst->PixelAt(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(SurfaceTest, BltStretchesKeysAndClipsOnlyWithClipper) {
    SurfaceRef src(4, 4);
    FillPattern(src);
    SetKeyZero(src);
    {
        // Doubled into 8 x 8 with the key: the diagonal 2 x 2 blocks keep the old pixels.
        SurfaceRef dst(8, 8, kLayout565, 24);
        Fill(dst, 0x7777);
        ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT | DDBLT_KEYSRC), DD_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Each source pixel covers a 2 x 2 block, so destination (5,2) comes from source
                // (2,1), which holds 1 + 2 + 4 = 7.
                const int sx = x / 2, sy = y / 2;
                ASSERT_EQ(dst->PixelAt(x, y), sx == sy ? 0x7777 : 1 + sx + 4 * sy) << x << "," << y;
            }
    }
    {
        SurfaceRef dst(6, 6);
        RECT off{4, 4, 8, 8};
        // Without a clipper, a destination rectangle reaching past the 6 x 6 surface is refused
        // and nothing is drawn.
        EXPECT_EQ(dst->Blt(&off, src, nullptr, DDBLT_WAIT), DDERR_INVALIDRECT);
        EXPECT_EQ(dst->PixelAt(5, 5), 0);
        DirectDraw* dd = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd, nullptr, nullptr), DD_OK);
        Clipper* clipper = nullptr;
        ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
        ASSERT_EQ(dst->SetClipper(clipper), DD_OK);
        // The surface holds its own reference to the clipper, so the test's reference can be
        // released here.
        clipper->Release();
        // With a clipper the part inside is drawn, from the matching source pixels.
        EXPECT_EQ(dst->Blt(&off, src, nullptr, DDBLT_WAIT), DD_OK);
        EXPECT_EQ(dst->PixelAt(4, 4), 0); // source (0,0) is the diagonal: unkeyed copy of 0
        EXPECT_EQ(dst->PixelAt(5, 4), 2); // source (1,0)
        EXPECT_EQ(dst->PixelAt(4, 5), 5); // source (0,1)
        EXPECT_EQ(dst->PixelAt(3, 3), 0); // outside the rectangle
        dd->Release();
    }
}

// Copying columns 0-2 onto 1-3 of the same row gives 10, 10, 11, 12. Each source pixel is read
// before it is overwritten, as if copied through a temporary.
TEST(SurfaceTest, BltWithinOneSurfaceOverlapping) {
    SurfaceRef s(4, 1);
    DDSURFACEDESC2 d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    auto* p = static_cast<uint16_t*>(d.lpSurface);
    for (int i = 0; i < 4; ++i)
        p[i] = uint16_t(10 + i);
    s->Unlock(nullptr);
    RECT from{0, 0, 3, 1};
    ASSERT_EQ(s->BltFast(1, 0, s, &from, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(s->PixelAt(0, 0), 10);
    EXPECT_EQ(s->PixelAt(1, 0), 10);
    EXPECT_EQ(s->PixelAt(2, 0), 11);
    EXPECT_EQ(s->PixelAt(3, 0), 12);
}

// The holder thread keeps s locked until told to let go. Without the wait flag, a call fails at
// once with DDERR_WASSTILLDRAWING, whether s is being locked, used as a blit source or used as a
// blit target. With the wait flag, the blit blocks until the lock is gone.
TEST(SurfaceTest, LockHeldByAnotherThreadWaitsOrReportsStillDrawing) {
    SurfaceRef s(4, 4);
    SurfaceRef other(4, 4);
    std::atomic<bool> locked{false}, release{false}, unlocked{false};
    std::thread holder([&] {
        DDSURFACEDESC2 d;
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
        static_cast<uint16_t*>(d.lpSurface)[0] = 0xABCD;
        locked = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        unlocked = true;
        s->Unlock(nullptr);
    });
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    DDSURFACEDESC2 d;
    EXPECT_EQ(s->Lock(nullptr, &d, 0), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(other->BltFast(0, 0, s, nullptr, DDBLTFAST_NOCOLORKEY), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(s->Blt(nullptr, other, nullptr, 0), DDERR_WASSTILLDRAWING);
    HDC dc = nullptr;
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release = true;
    });
    // With the wait flag the blit goes through once the other thread lets go.
    EXPECT_EQ(other->BltFast(0, 0, s, nullptr, DDBLTFAST_WAIT), DD_OK);
    // unlocked is set before Unlock, so it is already true by the time the waiting blit returns.
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(other->PixelAt(0, 0), 0xABCD);
    releaser.join();
    holder.join();
    // Once the holder has unlocked, a device context can be taken and handed back.
    EXPECT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
}

// A lock held by the same thread makes a waiting Lock, a waiting blit from the surface and GetDC
// fail with DDERR_SURFACEBUSY instead of blocking. Unlock without a lock returns DDERR_NOTLOCKED.
TEST(SurfaceTest, OwnLockIsBusyAndUnlockNeedsALock) {
    SurfaceRef s(4, 4);
    SurfaceRef other(4, 4);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    DDSURFACEDESC2 d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    // Waiting on one's own lock would never end.
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(other->BltFast(0, 0, s, nullptr, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
    HDC dc = nullptr;
    EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
}

TEST(SurfaceTest, LostSurfaceFailsUntilRestoredAndKeepsItsPixels) {
    SurfaceRef s(4, 4);
    SurfaceRef other(4, 4);
    Fill(s, 0x1234);
    // Lose marks the surface lost. From then on Lock fails with DDERR_SURFACELOST, and so do blits
    // with the surface as source or destination, even with the wait flag.
    SurfaceProbe::Lose(*s);
    EXPECT_TRUE(SurfaceProbe::IsLost(*s));
    DDSURFACEDESC2 d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(other->Blt(nullptr, s, nullptr, DDBLT_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(s->BltFast(0, 0, other, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
    // Restore clears the lost state, and the pixels written before the loss are still there.
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_FALSE(SurfaceProbe::IsLost(*s));
    EXPECT_EQ(s->PixelAt(3, 3), 0x1234);
    EXPECT_EQ(other->Blt(nullptr, s, nullptr, DDBLT_WAIT), DD_OK);
}

TEST(SurfaceTest, SimulatedBusyCountsDownEvenWithWait) {
    SurfaceRef s(2, 2);
    // KeepBusy makes the next two Locks fail even with DDLOCK_WAIT; the third goes through.
    SurfaceProbe::KeepBusy(*s, 2);
    DDSURFACEDESC2 d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    s->Unlock(nullptr);
}

// The device context exposes the pixels with the surface's own pitch, size and format. While it is
// out, Lock reports busy but Unlock finds no lock, and a second ReleaseDC reports DDERR_NODC.
TEST(SurfaceTest, DeviceContextDescribesTheLockedPixels) {
    SurfaceRef s(6, 2, kLayout555, 16);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(dc->surface, s.s);
    EXPECT_EQ(dc->pitch, 16);
    EXPECT_EQ(dc->width, 6);
    EXPECT_EQ(dc->height, 2);
    EXPECT_EQ(dc->format.dwRBitMask, 0x7C00u);
    // bits is indexed in 16-bit pixels, and the 16-byte pitch holds 8 of them per row.
    dc->bits[8 + 5] = 0x7FFF; // row 1, column 5
    DDSURFACEDESC2 d;
    EXPECT_EQ(s->Lock(nullptr, &d, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);
    EXPECT_EQ(s->PixelAt(5, 1), 0x7FFF);
}

TEST(SurfaceTest, ColourKeyIsReadBack) {
    SurfaceRef s(2, 2);
    DDCOLORKEY key;
    // A new surface has no key set, so reading one gives DDERR_NOTFOUND.
    EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOTFOUND);
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = 0x07E0;
    ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    DDCOLORKEY got;
    ASSERT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &got), DD_OK);
    EXPECT_EQ(got.dwColorSpaceLowValue, 0x07E0u);
}

// A primary surface needs a cooperative level first. Level 0, and exclusive with no window, are
// refused as invalid parameters. Under the normal level, SetDisplayMode reports
// DDERR_NOEXCLUSIVEMODE, and a width of 801 is not a listed mode.
TEST(SurfaceTest, DisplayObjectModesLevelsAndSurfaces) {
    ResetPresenterForTest();
    DirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd, nullptr, nullptr), DD_OK);
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    Surface* primary = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DDERR_NOCOOPERATIVELEVELSET);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, 0x11), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(801, 600, 16, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(dd->SetDisplayMode(1024, 768, 16, 0, 0), DD_OK);

    struct Seen {
        bool m800 = false, m1024 = false;
    } seen;
    // The callback marks the 16-bit modes it sees; returning DDENUMRET_OK keeps the enumeration
    // going.
    auto cb = [](DDSURFACEDESC2* m, void* ctx) -> HRESULT {
        auto* s = static_cast<Seen*>(ctx);
        if (m->ddpfPixelFormat.dwRGBBitCount == 16 && m->dwWidth == 800 && m->dwHeight == 600) s->m800 = true;
        if (m->ddpfPixelFormat.dwRGBBitCount == 16 && m->dwWidth == 1024 && m->dwHeight == 768)
            s->m1024 = true;
        return DDENUMRET_OK;
    };
    EXPECT_EQ(dd->EnumDisplayModes(0, nullptr, &seen, cb), DD_OK);
    EXPECT_TRUE(seen.m800);
    EXPECT_TRUE(seen.m1024);

    // The primary takes the size of the mode set last, 1024 x 768.
    ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    EXPECT_EQ(primary->width(), 1024);
    EXPECT_EQ(primary->height(), 768);
    EXPECT_TRUE(primary->isPrimary());
    primary->Release();
    DDSURFACEDESC2 off;
    // A description that gives a width but no height is refused.
    off.dwFlags = DDSD_CAPS | DDSD_WIDTH;
    off.dwWidth = 10;
    Surface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&off, &s, nullptr), DDERR_INVALIDPARAMS);
    // Planes times bits per pixel gives the screen's 16-bit depth.
    EXPECT_EQ(GetScreenDeviceCaps(kScreenCapsPlanes) * GetScreenDeviceCaps(kScreenCapsBitsPixel), 16);
    dd->Release();
}

// Pure red, green, blue and white in either layout encode to the same 24-bit file.
TEST(SurfaceTest, BmpEncodesBottomUpRowsInEitherLayout) {
    // 2 x 2: red, green / blue, white.
    const uint16_t p565[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const uint16_t p555[] = {0x7C00, 0x03E0, 0x001F, 0x7FFF};
    for (auto [pixels, layout] : {std::pair{p565, 565}, std::pair{p555, 555}}) {
        const std::vector<uint8_t> bmp = EncodeBmp16(pixels, 2, 2, layout);
        // The file is 54 header bytes and then two rows. Each row is 2 pixels x 3 bytes = 6,
        // padded to a multiple of 4, so 8 bytes. Byte 2 holds the file size, 54 + 16 = 70; byte 10
        // holds the pixel offset 54; byte 18 the width; byte 28 the 24 bits per pixel.
        ASSERT_EQ(bmp.size(), 54u + 2 * 8);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(bmp[2], 70);
        EXPECT_EQ(bmp[10], 54);
        EXPECT_EQ(bmp[18], 2);
        EXPECT_EQ(bmp[28], 24);
        // First stored row is the bottom one: blue then white (B, G, R order).
        const uint8_t bottom[] = {255, 0, 0, 255, 255, 255, 0, 0};
        // The top row follows at offset 62: red then green, each in B, G, R order, then two
        // padding zeros.
        const uint8_t top[] = {0, 0, 255, 0, 255, 0, 0, 0};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(bmp[54 + i], bottom[i]) << layout << " " << i;
            EXPECT_EQ(bmp[62 + i], top[i]) << layout << " " << i;
        }
    }
}
