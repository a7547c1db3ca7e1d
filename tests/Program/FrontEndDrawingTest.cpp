/*
 * These tests check the front end's full-screen fades and its frame drawing on a headless display.
 * FadeDisplay sets a pixel layout and a 16-bit mode; the tests write pixels into the back surface
 * and catch each presented frame through a present observer. They check that FadeInFrame's ten
 * presents divide every 8-bit channel by 10 down to 1, and that FadeOutScreen's nine presents
 * darken step upon step until the screen is black. FrontEndFrameTest loads panels from written
 * layout files into the draw list and reads the back surface after DrawFrontEnd, to check what
 * ends up on top in scene 16 and in other scenes. In a sanitizer build, the allocation test counts
 * heap allocations made by the test thread during one frame.
 */
#include "Program/FrontEndDrawing.h"

#include "engine/DisplayDevice.h"
#include "engine/PixelFormat.h"
#include "platform/Present.h"
#include "platform/Surface.h"
#include "tests/support/seams/PresentSeams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A headless display of the given size in one pixel layout.
class FadeDisplay {
public:
    // The layout and pitch padding are set before the device and mode are made, so the surfaces
    // the mode creates use them. ok is true only when both the mode set and the format probe
    // return 1, and every test asserts it first.
    FadeDisplay(int width, int height, int layout) {
        platform::ResetPresenterForTest();
        platform::SetPixelLayout(layout);
        platform::SetPitchPadding(8);
        CreateDirectDraw(nullptr);
        SetDisplayWidth(width);
        SetDisplayHeight(height);
        SetDisplayBitDepth(16);
        ApplyDisplayMode(0x11);
        ok = SetDisplayMode() == 1 && ProbePrimarySurfaceFormat() == 1;
    }
    // Surfaces are released before the DirectDraw object, and the presenter is reset so the next
    // display starts clean.
    ~FadeDisplay() {
        ReleaseSurfaces();
        ReleaseDirectDraw();
        platform::ResetPresenterForTest();
    }
    bool ok = false;
};

// Rows are stepped by the surface's byte pitch, not by its width. A failed lock ends only this
// helper, through the ASSERT.
void Put(platform::Surface* s, int x, int y, uint16_t p) {
    platform::DDSURFACEDESC2 desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, platform::DDLOCK_WAIT), platform::DD_OK);
    reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) +
                                static_cast<size_t>(y) * desc.lPitch)[x] = p;
    s->Unlock(nullptr);
}

struct FadeCase {
    int width, height, layout;
};

class FadeInTest : public testing::TestWithParam<FadeCase> {};

// Three probe pixels per frame: a full white, a mid colour and a dim one at the far corner.
TEST_P(FadeInTest, TenPresentsDivideEachChannelByTheStep) {
    const FadeCase k = GetParam();
    FadeDisplay display(k.width, k.height, k.layout);
    ASSERT_TRUE(display.ok);
    ASSERT_EQ(PixelFormat, k.layout);
    platform::Surface* back = GetBackSurface();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->width(), k.width);
    // 8-bit channels that survive packing in both layouts.
    const uint8_t probes[3][3] = {{248, 248, 248}, {200, 96, 40}, {16, 8, 24}};
    const int xs[3] = {0, k.width / 2, k.width - 1};
    const int ys[3] = {0, k.height / 2, k.height - 1};
    for (int i = 0; i < 3; ++i)
        Put(back, xs[i], ys[i], PackRgb16(probes[i][0], probes[i][1], probes[i][2]));

    std::vector<platform::PresentedFrame> frames;
    platform::SetPresentObserver([&](const platform::PresentedFrame& f) { frames.push_back(f); });
    const uint64_t before = platform::PresentCount();
    // Frame step divides by d = 10 - step. The first frame divides by 10 (200, 96 and 40 become
    // 20, 9 and 4 before packing), and the tenth divides by 1, restoring the picture.
    FadeInFrame();
    platform::SetPresentObserver(nullptr);
    ASSERT_EQ(platform::PresentCount() - before, 10u);
    ASSERT_EQ(frames.size(), 10u);
    for (int step = 0; step < 10; ++step) {
        const int d = 10 - step;
        const platform::PresentedFrame& f = frames[step];
        ASSERT_EQ(f.width, k.width);
        ASSERT_EQ(f.height, k.height);
        for (int i = 0; i < 3; ++i) {
            const uint16_t want = PackRgb16(probes[i][0] / d, probes[i][1] / d, probes[i][2] / d);
            // Presented frames are indexed by width, without the surface's pitch padding.
            EXPECT_EQ(f.pixels[static_cast<size_t>(ys[i]) * f.width + xs[i]], want)
                << "step d=" << d << " probe " << i;
        }
        // Black stays black.
        EXPECT_EQ(f.pixels[1], 0);
    }
}

// Two sizes in each of the two layouts, four displays in all.
INSTANTIATE_TEST_SUITE_P(Sizes, FadeInTest,
                         testing::Values(FadeCase{800, 600, 565}, FadeCase{1024, 768, 565},
                                         FadeCase{800, 600, 555}, FadeCase{1024, 768, 555}));

// Every 16-bit value through both fades, against each 8-bit channel divided by the step: the
// low bits each layout drops, and 555's unused top bit, included.
class FadeEveryValueTest : public testing::TestWithParam<int> {};

// Widens each channel into the top bits of a byte, divides it by d and repacks it. In 555, red is
// bits 14 to 10 (shift 7) and green is bits 9 to 5 (shift 2), and the 0xF8 mask drops bit 15. In
// 565, red is bits 15 to 11 (shift 8) and green is bits 10 to 5 (shift 3, mask 0xFC). For example,
// 0xFFFF in 565 gives 248, 252 and 248; with d = 2 these become 124, 126 and 124.
uint16_t DividedChannels(uint16_t p, int layout, int d) {
    uint32_t r, g;
    if (layout == 555) {
        r = (p >> 7) & 0xF8;
        g = (p >> 2) & 0xF8;
    } else {
        r = (p >> 8) & 0xF8;
        g = (p >> 3) & 0xFC;
    }
    const uint32_t b = (p & 0x1Fu) << 3;
    return PackRgb16(uint8_t(r / d), uint8_t(g / d), uint8_t(b / d));
}

TEST_P(FadeEveryValueTest, EachStepDividesEveryChannelOfEveryPixel) {
    const int layout = GetParam();
    FadeDisplay display(800, 600, layout);
    ASSERT_TRUE(display.ok);
    platform::Surface* back = GetBackSurface();
    ASSERT_NE(back, nullptr);
    // Pixel i holds the value i, repeating: all 65,536 values appear.
    const auto fill = [&] {
        platform::DDSURFACEDESC2 desc;
        ASSERT_EQ(back->Lock(nullptr, &desc, platform::DDLOCK_WAIT), platform::DD_OK);
        for (uint32_t y = 0; y < desc.dwHeight; ++y)
            for (uint32_t x = 0; x < desc.dwWidth; ++x)
                reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch)[x] =
                    uint16_t(y * desc.dwWidth + x);
        back->Unlock(nullptr);
    };
    std::vector<std::vector<uint16_t>> frames;
    platform::SetPresentObserver([&](const platform::PresentedFrame& f) { frames.push_back(f.pixels); });

    fill();
    FadeInFrame();
    ASSERT_EQ(frames.size(), 10u);
    for (int step = 0; step < 10; ++step) {
        const int d = 10 - step;
        int wrong = 0;
        for (size_t i = 0; i < frames[step].size(); ++i)
            if (frames[step][i] != DividedChannels(uint16_t(i), layout, d) && ++wrong <= 3)
                ADD_FAILURE() << "fade-in d=" << d << " value " << (i & 0xFFFF) << ": " << frames[step][i];
        EXPECT_EQ(wrong, 0) << "fade-in d=" << d;
    }

    // The fade-out darkens what the last step left, step upon step, and ends in black.
    frames.clear();
    fill();
    // The expected picture starts as the filled values and is darkened in place, just as the
    // fade-out works from its own last frame.
    std::vector<uint16_t> want(800 * 600);
    for (size_t i = 0; i < want.size(); ++i)
        want[i] = uint16_t(i);
    FadeOutScreen();
    ASSERT_EQ(frames.size(), 9u);
    // The fade-out has no d = 1 frame. It starts at d = 2, frame d - 2 is compared, and the last
    // frame, d = 10, is all black.
    for (int d = 2; d <= 10; ++d) {
        for (uint16_t& p : want)
            p = d == 10 ? 0 : DividedChannels(p, layout, d);
        EXPECT_TRUE(frames[d - 2] == want) << "fade-out d=" << d;
    }
    platform::SetPresentObserver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FadeEveryValueTest, testing::Values(565, 555));

TEST(FadeOutTest, NinePresentsEndInBlack) {
    FadeDisplay display(800, 600, 565);
    ASSERT_TRUE(display.ok);
    platform::Surface* back = GetBackSurface();
    // 248, 252 and 248 set every channel bit in 565. A 0 afterwards shows the fade also blackened
    // the back surface itself, not only the presented copies.
    Put(back, 10, 10, PackRgb16(248, 252, 248));
    const uint64_t before = platform::PresentCount();
    FadeOutScreen();
    EXPECT_EQ(platform::PresentCount() - before, 9u);
    EXPECT_EQ(back->PixelAt(10, 10), 0);
}

} // namespace

#include "ScreenTestSupport.h"
#include "engine/Rect.h"
#include "events/EventStep.h"
#include "events/SpeechBox.h"
#include "gui/GuiLayout.h"
#include "windows/WindowHosts.h"

namespace {

class FrontEndFrameTest : public screentest::ScreenFixture {
protected:
    // A panel of the given size at (left, top) with a solid picture, in the draw list.
    GuiPanel* Panel(int left, int top, int w, int h, uint16_t colour, int16_t id = 0) {
        const gamefiles::LayoutBox frame{left, top, left + w, top + h};
        const std::string name = "p" + std::to_string(layouts.size()) + ".gui";
        EXPECT_TRUE(gamefiles::WriteBytes(
            name, gamefiles::ScreenLayout(frame, std::vector<uint16_t>(size_t(w) * h, colour), {}, {})));
        layouts.push_back(std::make_unique<GuiLayout>(name.c_str()));
        auto* panel = new GuiPanel(layouts.back()->elements[0], new Rect(left, top, left + w, top + h),
                                   TheRootWidget, nullptr, 1, 1, 0);
        panel->id = id;
        TheResourceStore->drawList->Add(reinterpret_cast<uintptr_t>(panel));
        panels.push_back(panel);
        return panel;
    }
    // Panels are dropped while the base fixture's draw list and root widget still exist.
    void TearDown() override {
        DropPanels();
        ScreenFixture::TearDown();
    }
    // The draw list is emptied first so that no frame draws a closing panel. The layouts are
    // cleared only after the deferred deletes are flushed, since each panel was built from one of
    // their elements.
    void DropPanels() {
        TheResourceStore->drawList->RemoveAll();
        for (GuiPanel* p : panels) {
            p->Close(0);
            DeferDelete(p);
        }
        panels.clear();
        FlushDeferredDeletes();
        layouts.clear();
    }
    uint16_t Back(int x, int y) {
        platform::Surface* back = GetBackSurface();
        platform::DDSURFACEDESC2 d;
        // A failed lock reads as 0.
        if (back->Lock(nullptr, &d, platform::DDLOCK_WAIT) != platform::DD_OK) return 0;
        const uint16_t p =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + size_t(y) * d.lPitch)[x];
        back->Unlock(nullptr);
        return p;
    }
    std::vector<std::unique_ptr<GuiLayout>> layouts;
    std::vector<GuiPanel*> panels;
};

TEST_F(FrontEndFrameTest, TheOpenSpeechBoxDrawsItsPortrait) {
    constexpr uint16_t kFace = 0x07E0;
    // A single 20 by 30 frame, all kFace and fully opaque.
    ASSERT_TRUE(gamefiles::WriteBytes("head_l.ani",
                                      gamefiles::AniFile({{0, 0, 20, 30, std::vector<uint16_t>(600, kFace),
                                                           std::vector<uint8_t>(600, 255)}})));
    screentest::WriteLayout("Win25.gui", 0, 0);
    GuiLayout layout("Win25.gui");
    Panel(0, 0, 800, 600, 0x1111);
    EventStep step; // no speaker: the plain portrait, frame 0
    auto* box = new SpeechBox(TheRootWidget, nullptr, &step, std::nullopt, &layout);
    ASSERT_NE(box->portrait, nullptr);
    c->DrawFrontEnd();
    // The portrait covers (92, 244) to (111, 273) inclusive, which is 20 columns by 30 rows. The
    // pixels just outside that range show the background panel.
    EXPECT_EQ(Back(92, 244), kFace);
    EXPECT_EQ(Back(111, 273), kFace);
    EXPECT_EQ(Back(112, 274), 0x1111);
    EXPECT_EQ(Back(91, 243), 0x1111);
    box->Close(0);
    FlushDeferredDeletes();
    c->DrawFrontEnd();
    EXPECT_EQ(Back(92, 244), 0x1111) << "no box, no portrait";
}

// The preparation draws the windows that cover the screen before its formation preview and the
// others after it. A window's size is what it spans, right - left by bottom - top, as a panel
// draws and takes points: the full-screen layouts are (0, 0, 800, 600). A small window drawn
// before a big one shows whether the big one is drawn again after the preview.
TEST_F(FrontEndFrameTest, ThePreparationDrawsOnlyWindowsNotSizedToTheScreenAfterThePreview) {
    const struct {
        const char* name;
        int left, top, w, h;
        bool after;
    } cases[] = {
        {"the screen", 0, 0, 800, 600, false},
        {"wider than the screen", 0, 0, 810, 600, true},
        {"higher than the screen", 0, 0, 800, 610, true},
        {"a column short of the screen", 0, 0, 799, 600, true},
    };
    // The preparation scene.
    c->scene = 16;
    for (const auto& k : cases) {
        // The small panel goes in first. If the big one is drawn again after the preview, it
        // covers (120, 120) with 0x1111.
        Panel(100, 100, 50, 50, 0x2222);
        Panel(k.left, k.top, k.w, k.h, 0x1111);
        c->DrawFrontEnd();
        EXPECT_EQ(Back(120, 120), k.after ? 0x1111 : 0x2222) << k.name;
        DropPanels();
    }
}

TEST_F(FrontEndFrameTest, ThePreparationSceneLeavesOutTheMainPanelHostsPagesAndEveryFramePresentsOnce) {
    Panel(0, 0, 800, 600, 0x1111);
    Panel(100, 100, 50, 50, 0x2222);
    GuiPanel* hidden = Panel(300, 300, 50, 50, 0x3333);
    // A panel placed in the host's preparationHidden list is left out of scene 16. The host is
    // local, so TheWin01Host is cleared before the test returns.
    Win01HostWindow host(nullptr, nullptr);
    host.preparationHidden[2] = hidden;
    TheWin01Host = &host;
    c->scene = 16;
    const uint64_t before = platform::PresentCount();
    c->DrawFrontEnd();
    EXPECT_EQ(platform::PresentCount() - before, 1u);
    EXPECT_EQ(Back(10, 10), 0x1111);
    EXPECT_EQ(Back(120, 120), 0x2222);
    EXPECT_EQ(Back(320, 320), 0x1111);
    // Any other scene draws every window of the list.
    c->scene = 0;
    c->DrawFrontEnd();
    EXPECT_EQ(Back(320, 320), 0x3333);
    TheWin01Host = nullptr;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Defined when AddressSanitizer is on, whether the compiler reports it through the GCC macro or
// through __has_feature.
#define KARDOL_COUNT_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KARDOL_COUNT_ALLOCATIONS 1
#endif
#endif

#ifdef KARDOL_COUNT_ALLOCATIONS
// The sanitizer runtime's allocation hooks (not every compiler ships their header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

#include <pthread.h>
#endif

namespace {

#ifdef KARDOL_COUNT_ALLOCATIONS
// Allocations made by the test's own thread while counting is on.
pthread_t CountingThread;
// The hooks fire on every thread. Counting only while CountingOn is set, and only on
// CountingThread, keeps other threads' allocations and the setup's out of the count.
bool CountingOn = false;
size_t CountedAllocations = 0;
void CountMalloc(const volatile void*, size_t) {
    if (CountingOn && pthread_equal(pthread_self(), CountingThread)) ++CountedAllocations;
}
// The hooks are installed as a pair, but frees are not counted.
void IgnoreFree(const volatile void*) {}
#endif

class FrontEndFrameAllocationTest : public FrontEndFrameTest {
protected:
    // A panel with three labels as children, in the draw list.
    void PanelWithLabels(int left, int top) {
        const gamefiles::LayoutBox frame{left, top, left + 120, top + 80};
        const std::string name = "l" + std::to_string(layouts.size()) + ".gui";
        const std::vector<gamefiles::LayoutBox> labels{{4, 4, 60, 20}, {4, 24, 60, 40}, {4, 44, 60, 60}};
        ASSERT_TRUE(gamefiles::WriteBytes(
            name, gamefiles::ScreenLayout(frame, std::vector<uint16_t>(120 * 80, 0x4444), {}, labels)));
        layouts.push_back(std::make_unique<GuiLayout>(name.c_str()));
        auto* panel = new GuiPanel(layouts.back()->elements[0], new Rect(left, top, left + 120, top + 80),
                                   TheRootWidget, nullptr, 1, 1, 0);
        // Creates the three labels as the panel's children, so drawing the panel also draws them.
        layouts.back()->CreateControls(panel, nullptr);
        TheResourceStore->drawList->Add(reinterpret_cast<uintptr_t>(panel));
        panels.push_back(panel);
    }
    size_t FrameAllocations() {
#ifdef KARDOL_COUNT_ALLOCATIONS
        // The first frame is left uncounted, so buffers made once and then kept do not count.
        // Without the sanitizer the helper returns 0, and the test skips.
        c->DrawFrontEnd(); // warm-up: buffers kept from frame to frame are made here
        CountedAllocations = 0;
        CountingThread = pthread_self();
        CountingOn = true;
        c->DrawFrontEnd();
        CountingOn = false;
        return CountedAllocations;
#else
        return 0;
#endif
    }
};

// Windows in the draw list add no allocation to a frame, whatever their number and children.
TEST_F(FrontEndFrameAllocationTest, DrawingTheWindowsOfTheListAllocatesNothingPerFrame) {
#ifndef KARDOL_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation hooks need the sanitizer build";
#else
    // Static, so the hooks are installed once per process even if the test runs again. A nonzero
    // return means the hooks were installed.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree) != 0;
    ASSERT_TRUE(installed);
    Panel(0, 0, 800, 600, 0x1111);
    for (int n = 0; n < 9; ++n)
        PanelWithLabels(20 + 60 * n, 40 + 30 * n);
    for (int8_t scene : {int8_t(0), int8_t(16)}) {
        SCOPED_TRACE(int(scene));
        c->scene = scene;
        TheResourceStore->drawList->RemoveAll();
        // The baseline is a frame with an empty draw list. Both frames with all ten panels must
        // match it, showing no allocation per window and no growth from one frame to the next.
        const size_t bare = FrameAllocations();
        for (GuiPanel* p : panels)
            TheResourceStore->drawList->Add(reinterpret_cast<uintptr_t>(p));
        EXPECT_EQ(FrameAllocations(), bare);
        EXPECT_EQ(FrameAllocations(), bare);
    }
#endif
}

} // namespace
