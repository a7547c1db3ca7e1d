#include "platform/DirectDraw.h"
#include "platform/Present.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "platform/WindowManager.h"
#include "tests/support/seams/PresentSeams.h"
#include "tests/support/seams/WindowSeams.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace platform;

namespace {

// Eight vertical colour bars over a grey frame, in the surface's layout.
void DrawBars(Surface* s) {
    const bool l555 = s->layout() == kLayout555;
    const uint16_t red = l555 ? 0x7C00 : 0xF800, green = l555 ? 0x03E0 : 0x07E0, blue = 0x001F;
    const uint16_t bars[8] = {uint16_t(red | green | blue),
                              uint16_t(red | green),
                              uint16_t(green | blue),
                              green,
                              uint16_t(red | blue),
                              red,
                              blue,
                              0};
    DDSURFACEDESC2 d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT), DD_OK);
    for (uint32_t y = 0; y < d.dwHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch);
        for (uint32_t x = 0; x < d.dwWidth; ++x) {
            const bool frame = x < 8 || y < 8 || x >= d.dwWidth - 8 || y >= d.dwHeight - 8;
            row[x] = frame ? (l555 ? 0x4210 : 0x8410) : bars[x * 8 / d.dwWidth];
        }
    }
    s->Unlock(nullptr);
}

// A full-screen 800 x 600 display with its primary surface and a back surface of the same size.
void OpenFullScreen(DirectDraw*& dd, Surface*& primary, Surface*& back) {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd, nullptr, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
    DDSURFACEDESC2 pd;
    pd.dwFlags = DDSD_CAPS;
    pd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(dd->CreateSurface(&pd, &primary, nullptr), DD_OK);
    DDSURFACEDESC2 bd;
    bd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    bd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    bd.dwWidth = 800;
    bd.dwHeight = 600;
    ASSERT_EQ(dd->CreateSurface(&bd, &back, nullptr), DD_OK);
}

} // namespace

// Opens a real window through SDL and presents frames into it. Needs an X display and no
// KARDOL_HEADLESS (tools/xvfb-check.sh runs it under xvfb-run); skipped otherwise.
// KARDOL_SDL_HOLD_MS keeps presenting for that long so that a screenshot can be taken.
TEST(SdlPresentTest, RealWindowShowsPresentedFrames) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
    const char* headless = std::getenv("KARDOL_HEADLESS");
    if (headless && std::string(headless) == "1") GTEST_SKIP() << "KARDOL_HEADLESS=1";
    ResetPresenterForTest();
    RecordPresentedFrames(true);
    ASSERT_FALSE(GetPresenter().IsHeadless()) << "SDL could not open the display: " << SDL_GetError();

    DirectDraw* dd = nullptr;
    Surface *primary = nullptr, *back = nullptr;
    OpenFullScreen(dd, primary, back);
    if (HasFatalFailure()) return;
    EXPECT_EQ(back->pitch(), 1600); // the SDL backend does not pad
    DrawBars(back);

    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT), DD_OK);
    EXPECT_NE(GetPresenter().WindowId(), 0u);
    EXPECT_EQ(PresentCount(), 1u);
    EXPECT_EQ(LastPresentedFrame().pixels[300 * 800 + 50], back->PixelAt(50, 300));

    int holdMs = 0;
    if (const char* hold = std::getenv("KARDOL_SDL_HOLD_MS")) holdMs = std::atoi(hold);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT), DD_OK);
    }

    // Back to a plain window: presenting goes on.
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT), DD_OK);
    EXPECT_NE(GetPresenter().WindowId(), 0u);

    back->Release();
    primary->Release();
    dd->Release();
    ResetPresenterForTest();
}

// On an X server without a window manager (Xvfb, as tools/xvfb-check.sh runs it) a full-screen
// window is a borderless one over the whole desktop: asked for full screen there, SDL waits a tenth
// of a second for a manager's answer that never comes, before the first picture and at every
// switch. So no window asks (no full-screen flag, which SDL keeps for every such request, granted
// or not). Both full-screen windows: the game's own and the presenter's, after a switch too.
TEST(SdlPresentTest, WithoutAWindowManagerAFullScreenWindowAsksNoManager) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
    const char* headless = std::getenv("KARDOL_HEADLESS");
    if (headless && std::string(headless) == "1") GTEST_SKIP() << "KARDOL_HEADLESS=1";
    ResetPresenterForTest();
    ResetWindowsForTest();
    ASSERT_FALSE(GetPresenter().IsHeadless()) << "SDL could not open the display: " << SDL_GetError();
    if (DesktopHasWindowManager()) GTEST_SKIP() << "the desktop has a window manager";
    SDL_Rect desktop{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0) << SDL_GetError();
    const auto overTheDesktop = [&](SDL_Window* w) {
        ASSERT_NE(w, nullptr);
        const Uint32 flags = SDL_GetWindowFlags(w);
        EXPECT_EQ(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP), 0u);
        EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);
        int x = -1, y = -1, width = 0, height = 0;
        SDL_GetWindowPosition(w, &x, &y);
        SDL_GetWindowSize(w, &width, &height);
        EXPECT_EQ(width, desktop.w);
        EXPECT_EQ(height, desktop.h);
        EXPECT_EQ(x, desktop.x);
        EXPECT_EQ(y, desktop.y);
    };

    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "KardolFullScreenTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND game = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(game, nullptr);
    ShowWindow(game, SW_SHOW);
    {
        SCOPED_TRACE("the game's window");
        overTheDesktop(static_cast<SDL_Window*>(SdlWindowOf(game)));
    }
    DestroyWindow(game);
    ResetWindowsForTest();

    DirectDraw* dd = nullptr;
    Surface *primary = nullptr, *back = nullptr;
    OpenFullScreen(dd, primary, back);
    if (HasFatalFailure()) return;
    DrawBars(back);
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT), DD_OK);
    {
        SCOPED_TRACE("the presenter's window");
        overTheDesktop(SDL_GetWindowFromID(GetPresenter().WindowId()));
    }
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT), DD_OK);
    {
        SCOPED_TRACE("the presenter's window after a switch");
        SDL_Window* w = SDL_GetWindowFromID(GetPresenter().WindowId());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP), 0u);
    }
    back->Release();
    primary->Release();
    dd->Release();
    ResetPresenterForTest();
}

// The picture as the window holds it, stretched to the whole screen in full-screen mode: every
// colour widened to 8 bits a channel with white staying white, from either 16-bit layout. The
// software renderer keeps the window's picture in memory, where the test reads it back.
TEST(SdlPresentTest, FullScreenWindowHoldsTheFrameInItsOwnColours) {
    // The presenter is SDL's on its dummy screen whatever the suite asks: a real display resizes
    // the window when it likes, and the picture with it. The suite's wishes come back after.
    struct SdlOnDummyScreen {
        std::string headless, driver;
        SdlOnDummyScreen() {
            if (const char* h = std::getenv("KARDOL_HEADLESS")) headless = h;
            if (const char* d = std::getenv("SDL_VIDEODRIVER")) driver = d;
            unsetenv("KARDOL_HEADLESS");
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
        ~SdlOnDummyScreen() {
            ResetPresenterForTest();
            // The window's own events go with it: a later test's window would take them.
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            if (!headless.empty()) setenv("KARDOL_HEADLESS", headless.c_str(), 1);
            if (driver.empty())
                unsetenv("SDL_VIDEODRIVER");
            else
                setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
        }
    } sdl;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    struct Case {
        int layout;
        uint32_t grey; // the frame around the bars
    };
    // White, yellow, cyan, green, magenta, red, blue, black: the bars left to right.
    const uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    for (const Case c : {Case{kLayout565, 0x848284}, Case{kLayout555, 0x848484}}) {
        SCOPED_TRACE(c.layout);
        ResetPresenterForTest();
        SetPixelLayout(c.layout);
        if (GetPresenter().IsHeadless()) GTEST_SKIP() << "SDL has no video driver here";
        DirectDraw* dd = nullptr;
        Surface *primary = nullptr, *back = nullptr;
        OpenFullScreen(dd, primary, back);
        if (HasFatalFailure()) return;
        ASSERT_EQ(back->layout(), c.layout);
        DrawBars(back);
        // Twice: the second picture must replace the first, not blend over it.
        ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT), DD_OK);
        ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT), DD_OK);

        SDL_Window* window = SDL_GetWindowFromID(GetPresenter().WindowId());
        ASSERT_NE(window, nullptr);
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        ASSERT_NE(shown, nullptr);
        ASSERT_GT(shown->w, 0);
        ASSERT_GT(shown->h, 0);
        // The screen's colour at the picture's point (x, y).
        const auto at = [&](int x, int y) {
            const int sx = x * shown->w / 800, sy = y * shown->h / 600;
            uint32_t v = 0;
            SDL_LockSurface(shown);
            std::memcpy(&v,
                        static_cast<const uint8_t*>(shown->pixels) + size_t(sy) * size_t(shown->pitch) +
                            size_t(sx) * shown->format->BytesPerPixel,
                        shown->format->BytesPerPixel);
            SDL_UnlockSurface(shown);
            uint8_t r = 0, g = 0, b = 0;
            SDL_GetRGB(v, shown->format, &r, &g, &b);
            return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        };
        for (int bar = 0; bar < 8; ++bar)
            EXPECT_EQ(at(bar * 100 + 50, 300), bars[bar]) << "bar " << bar;
        EXPECT_EQ(at(3, 3), c.grey);
        EXPECT_EQ(at(796, 596), c.grey);
        back->Release();
        primary->Release();
        dd->Release();
    }
}
