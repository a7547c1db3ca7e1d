/*
 * Tests the loading bar and the thread that draws it. LoadingBarTarget turns a percent into a bar
 * length, and DrawLoadingBar copies the bar from a frame into a padded 16-bit buffer, returning
 * how many pixels it wrote. LoadingScreen takes its frame, surfaces and present call through Hooks
 * and runs between Start and Stop, so each test starts it before any SetProgress call. The tests
 * read Drawn and Passes right after SetProgress returns, so they rely on it coming back only after
 * the thread has taken the new target.
 */
#include "Program/LoadingScreen.h"

#include "platform/Mutex.h"
#include "platform/Present.h"
#include "tests/support/seams/PresentSeams.h"
#include "tests/support/seams/SurfaceProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// The bar length the loading thread has drawn and the strips it drew, read under its lock.
struct LoadingScreenProbe {
    // Reads drawn_ under the screen's load mutex so the read cannot race the loading thread.
    static int Drawn(LoadingScreen& screen) {
        auto lock = screen.TakeLoadMutex();
        return screen.drawn_;
    }
    // passes_ counts the passes that drew something; a target that moves down, or a missing frame,
    // leaves it where it was.
    static int Passes(LoadingScreen& screen) {
        auto lock = screen.TakeLoadMutex();
        return screen.passes_;
    }
};

namespace {

// Gives each row its own colour so a copied pixel shows which source row it came from; row 447,
// for example, gives 0x11BF.
uint16_t RowColour(int y) {
    return static_cast<uint16_t>(0x1000 + y);
}

// A full-screen frame whose column 273 has a colour per row; other pixels are 0xFFFF.
std::unique_ptr<LoadingBarFrame> MakeFrame(int width = 800, int height = 600) {
    auto f = std::make_unique<LoadingBarFrame>();
    f->width = width;
    f->height = height;
    // Every other pixel is 0xFFFF, so a bar pixel taken from any column but kBarLeft would fail
    // ExpectBar.
    f->pixels.assign(static_cast<size_t>(width) * height, 0xFFFF);
    // Keeps the write inside the row for frames no wider than kBarLeft.
    if (width > kBarLeft)
        for (int y = 0; y < height; ++y)
            f->pixels[static_cast<size_t>(y) * width + kBarLeft] = RowColour(y);
    return f;
}

struct Buffer {
    int width, height, pitch;
    std::vector<uint16_t> px;
    // The pitch is in bytes and includes padding, so the drawer has to step rows by pitch and not
    // by width. An 800-wide buffer gives a pitch of (800 + 8) * 2 = 1616.
    Buffer(int w, int h, int padPixels = 8) : width(w), height(h), pitch((w + padPixels) * 2) {
        px.assign(static_cast<size_t>(w + padPixels) * h, 0);
    }
    // Halves the byte pitch to index 16-bit pixels.
    uint16_t At(int x, int y) const { return px[static_cast<size_t>(y) * (pitch / 2) + x]; }
    int Draw(const LoadingBarFrame* f, int drawn, int target) {
        return DrawLoadingBar(px.data(), pitch, width, height, f, drawn, target);
    }
};

// Only pixels in [kBarLeft + from, kBarLeft + to) of the bar rows are set, each with its row colour.
void ExpectBar(const Buffer& b, int from, int to) {
    // Scans a window larger than the bar, so a stray pixel next to the bar fails as well; the
    // buffer starts zeroed, so outside the bar every pixel must still be 0.
    for (int y = 440; y < 475; ++y)
        for (int x = 260; x < 540; ++x) {
            const bool in =
                y >= kBarTop && y < kBarTop + kBarRows && x >= kBarLeft + from && x < kBarLeft + to;
            ASSERT_EQ(b.At(x, y), in ? RowColour(y) : 0) << x << "," << y;
        }
}

} // namespace

TEST(LoadingScreen, TargetFromPercent) {
    // The lengths match 253 * percent / 100 truncated, e.g. 50 gives 126.5, which becomes 126, and
    // 1 gives 2. Values above 100 clamp to 253 and values below 0 clamp to 0.
    const int cases[][2] = {{100, 253}, {50, 126}, {0, 0}, {1, 2}, {150, 253}, {-20, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LoadingBarTarget(c[0]), c[1]) << c[0];
}

TEST(LoadingScreen, BarPixels) {
    auto frame = MakeFrame();
    Buffer b(800, 600);
    // Ten columns, each kBarRows tall.
    EXPECT_EQ(b.Draw(frame.get(), 0, 10), 10 * kBarRows);
    ExpectBar(b, 0, 10);
    // Only the new columns 10 to 125 are drawn, which is 116 columns.
    EXPECT_EQ(b.Draw(frame.get(), 10, 126), 116 * kBarRows);
    ExpectBar(b, 0, 126);
    EXPECT_EQ(b.Draw(frame.get(), 126, 50), 0); // a shorter target draws nothing
    // The target of 400 is clamped to the full length of 253, so only the 127 missing columns are
    // written.
    EXPECT_EQ(b.Draw(frame.get(), 126, 400), (253 - 126) * kBarRows);
    ExpectBar(b, 0, 253);
}

TEST(LoadingScreen, BadFramesAndSmallSurfaces) {
    Buffer b(800, 600);
    // A null frame, a frame of another width and a frame whose pixel vector is too short all write
    // nothing.
    EXPECT_EQ(b.Draw(nullptr, 0, 100), 0);
    auto narrow = MakeFrame(200, 600);
    EXPECT_EQ(b.Draw(narrow.get(), 0, 100), 0);
    auto broken = MakeFrame();
    broken->pixels.resize(100);
    EXPECT_EQ(b.Draw(broken.get(), 0, 100), 0);
    // Confirms that none of the rejected frames touched the buffer.
    ExpectBar(b, 0, 0);
    auto shortFrame = MakeFrame(800, 450); // only rows 447..449 have a colour
    // Rows are clipped to the frame's height, so 3 rows times 4 columns gives 12.
    EXPECT_EQ(b.Draw(shortFrame.get(), 0, 4), 3 * 4);
    Buffer small(300, 460);
    // A small surface clips both columns and rows, so the count follows the surface and not the
    // target of 100.
    EXPECT_EQ(small.Draw(MakeFrame().get(), 0, 100), (300 - kBarLeft) * (460 - kBarTop));
}

namespace {

// Owns two 800 x 600 565 surfaces with the same 1616-byte pitch and builds the hooks that hand
// them to the screen.
struct Surfaces {
    platform::Surface* back;
    platform::Surface* primary;
    int presents = 0;
    Surfaces()
        : back(new platform::Surface(800, 600, 565, 1616, platform::DDSCAPS_OFFSCREENPLAIN)),
          primary(new platform::Surface(800, 600, 565, 1616, platform::DDSCAPS_PRIMARYSURFACE)) {}
    ~Surfaces() {
        back->Release();
        primary->Release();
    }
    LoadingScreen::Hooks Hooks(bool withFrame = true) {
        LoadingScreen::Hooks h;
        // With withFrame false the frame hook returns null, which lets a test check the path where
        // no frame exists.
        h.loadBarFrame = [withFrame] { return withFrame ? MakeFrame() : nullptr; };
        h.backSurface = [this] { return back; };
        h.primarySurface = [this] { return primary; };
        // Counts presents and flushes the pending present at once, so LastPresentedFrame reflects
        // the latest present.
        h.present = [this] {
            ++presents;
            platform::FlushPendingPresent();
        };
        return h;
    }
};

} // namespace

TEST(LoadingScreen, ThreadDrawsIntoBackAndPrimary) {
    Surfaces s;
    LoadingScreen screen(s.Hooks());
    screen.Start();
    EXPECT_TRUE(screen.Running());
    screen.SetProgress(50);
    // 50% gives 126 columns.
    EXPECT_EQ(LoadingScreenProbe::Drawn(screen), 126);
    EXPECT_EQ(s.back->PixelAt(kBarLeft, kBarTop), RowColour(kBarTop));
    EXPECT_EQ(s.back->PixelAt(kBarLeft + 125, kBarTop + 20), RowColour(kBarTop + 20));
    // Column 126 stays 0, so the bar stops exactly at the target on the back surface, and the
    // primary surface shows the same.
    EXPECT_EQ(s.back->PixelAt(kBarLeft + 126, kBarTop), 0);
    EXPECT_EQ(s.primary->PixelAt(kBarLeft + 125, kBarTop + 20), RowColour(kBarTop + 20));
    EXPECT_EQ(s.primary->PixelAt(kBarLeft + 126, kBarTop), 0);
    screen.SetProgress(20); // drawn follows the target down without drawing
    EXPECT_EQ(LoadingScreenProbe::Drawn(screen), 50);
    // Lowering the target started no new drawing pass.
    EXPECT_EQ(LoadingScreenProbe::Passes(screen), 1);
    screen.SetProgress(100);
    EXPECT_EQ(LoadingScreenProbe::Drawn(screen), 253);
    EXPECT_EQ(s.primary->PixelAt(kBarLeft + 252, kBarTop), RowColour(kBarTop));
    EXPECT_EQ(s.primary->PixelAt(kBarLeft + 253, kBarTop), 0);
    screen.Stop();
    EXPECT_FALSE(screen.Running());
    EXPECT_GE(s.presents, 4);
}

TEST(LoadingScreen, StopRightAfterStartDrawsNothing) {
    Surfaces s;
    LoadingScreen screen(s.Hooks());
    screen.Start();
    screen.Stop();
    // Stopping before any progress leaves no pass and an untouched back surface.
    EXPECT_EQ(LoadingScreenProbe::Passes(screen), 0);
    EXPECT_EQ(s.back->PixelAt(kBarLeft, kBarTop), 0);
    // A second run starts from an empty bar.
    screen.Start();
    screen.SetProgress(10);
    // 10% gives 25.
    EXPECT_EQ(LoadingScreenProbe::Drawn(screen), 25);
    screen.Stop();
}

TEST(LoadingScreen, MissingBarFrameOrLostSurface) {
    Surfaces s;
    {
        // Without a frame, drawn still follows the target (60% gives 151), but no pass runs and no
        // pixel changes.
        LoadingScreen screen(s.Hooks(false));
        screen.Start();
        screen.SetProgress(60);
        EXPECT_EQ(LoadingScreenProbe::Drawn(screen), 151);
        EXPECT_EQ(LoadingScreenProbe::Passes(screen), 0);
        EXPECT_EQ(s.back->PixelAt(kBarLeft, kBarTop), 0);
    }
    // Losing the back surface makes the next pass restore it before drawing.
    platform::SurfaceProbe::Lose(*s.back);
    LoadingScreen screen(s.Hooks());
    screen.Start();
    screen.SetProgress(10);
    EXPECT_EQ(s.back->PixelAt(kBarLeft, kBarTop), RowColour(kBarTop)); // restored and drawn
    screen.Stop();
    platform::DDSURFACEDESC2 desc;
    // Keeps the surface busy so the bounded lock runs out of tries.
    platform::SurfaceProbe::KeepBusy(*s.back, 1000);
    EXPECT_FALSE(LockSurfaceBounded(s.back, &desc)); // gives up instead of hanging
}

// A stand-in for the stage loader: reads in steps on this thread and reports progress after each.
TEST(LoadingScreen, HeadlessStageLoadShowsTheBarAdvancing) {
    // Clears the presenter so LastPresentedFrame holds only this test's presents.
    platform::ResetPresenterForTest();
    Surfaces s;
    LoadingScreen screen(s.Hooks());
    screen.Start();
    std::vector<int> shown;
    for (int step = 1; step <= 5; ++step) {
        // volatile keeps the busy loop from being optimised away.
        volatile int work = 0;
        for (int i = 0; i < 10000; ++i)
            work = work + i; // reading part of the stage
        screen.SetProgress(step * 20);
        const platform::PresentedFrame f = platform::LastPresentedFrame();
        ASSERT_EQ(f.width, 800);
        // Measures the shown bar on row kBarTop + 10 by counting non-zero pixels from kBarLeft,
        // capped at kBarLength.
        int length = 0;
        while (length < kBarLength &&
               f.pixels[static_cast<size_t>(kBarTop + 10) * 800 + kBarLeft + length] != 0)
            ++length;
        shown.push_back(length);
    }
    screen.Stop();
    // Steps of 20% give 50, 101, 151, 202 and 253, the truncated values of 253 * percent / 100.
    EXPECT_EQ(shown, (std::vector<int>{50, 101, 151, 202, 253}));
}

// The loader and the thread share start-up's named "LoadMutex": while another holder keeps it,
// no progress is taken; once it is released, the bar catches up.
TEST(LoadingScreen, ProgressWaitsForTheNamedLoadMutex) {
    // Opens the same named mutex the screen uses, so holding it here stalls SetProgress.
    platform::HANDLE startupMutex = platform::CreateMutexA(nullptr, 0, "LoadMutex");
    Surfaces s;
    LoadingScreen screen(s.Hooks());
    screen.Start();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        ASSERT_EQ(platform::WaitForSingleObject(startupMutex, platform::INFINITE), platform::WAIT_OBJECT_0);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        platform::ReleaseMutex(startupMutex);
    });
    // Waits until the holder owns the mutex so the loader is certain to find it taken.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> done{false};
    std::thread loader([&] {
        screen.SetProgress(40);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // After 100 ms the loader is still blocked in SetProgress.
    EXPECT_FALSE(done.load());
    release = true;
    holder.join();
    loader.join();
    // Once the mutex is released the bar catches up to 40%, which is 101.
    EXPECT_EQ(LoadingScreenProbe::Drawn(screen), 101);
    screen.Stop();
    platform::CloseHandle(startupMutex);
}
