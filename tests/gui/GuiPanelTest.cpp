/*
 * Checks how GuiPanel hit-tests through its background picture, passes presses through transparent
 * pixels, drags by its top strip, clips drawing to the screen, composes nested panels, resets
 * grouped controls, refreshes texts on a period and acts as the full-screen backdrop. PanelFixture
 * builds panels whose background pixels hold Pattern(x, y), so a pixel read back from any surface
 * shows which source coordinate it came from. Each panel made is recorded in `panels` and dropped
 * in TearDown before the log window goes. Presses and listener calls are written to `log` through
 * ControlLogWindow, and the tests compare it with the expected Heard entries.
 */
#include "ControlTestSupport.h"

#include "engine/LinkList.h"
#include "gui/Button.h"
#include "gui/ScreenBackdrop.h"
#include "gui/TextLabel.h"
#include "gui/ToggleButton.h"
#include "records/StageEditor.h"

namespace {

class PanelFixture : public ControlDisplayFixture {
protected:
    // The back surface must exist, because the draw tests read their results from it.
    void SetUp() override {
        ControlDisplayFixture::SetUp();
        window = new ControlLogWindow(&log);
        back = GetBackSurface();
        ASSERT_NE(back, nullptr);
    }
    void TearDown() override {
        // Each panel was given `window` as its listener, so the panels are dropped before the
        // window is deleted.
        for (GuiPanel* p : panels)
            Drop(p);
        delete window;
        ControlDisplayFixture::TearDown();
    }
    // A panel whose background pixel (x, y) is Pattern(x, y); zero where `hole` says so.
    GuiPanel* PatternPanel(int left, int top, int width, int height, bool (*hole)(int, int) = nullptr) {
        GuiImage* image = Picture(width, height, 1, left, top);
        platform::DDSURFACEDESC2 d;
        // The lock gives the surface memory and its row pitch, which the loop below writes
        // through.
        EXPECT_EQ(image->surface->Lock(nullptr, &d, platform::DDLOCK_WAIT), platform::DD_OK);
        // Rows are stepped by lPitch bytes, not by width, because a surface row may be wider than
        // the picture; each pixel is 16 bits.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch)[x] =
                    (hole && hole(x, y)) ? 0 : Pattern(x, y);
        image->surface->Unlock(nullptr);
        // The rectangle covers exactly the picture, placed at (left, top) in the parent's
        // coordinates.
        auto* panel = new GuiPanel(image, new Rect(left, top, left + width, top + height), TheRootWidget,
                                   window, 1, 1, 0);
        panels.push_back(panel);
        return panel;
    }
    // Never zero, since 1 + x is at least 1, so a zero pixel can only come from a hole or an
    // undrawn area. Rows repeat every 8: Pattern(20, 3) = 1 + 20 + 3000 = 3021, and Pattern(799,
    // 7) = 7800 still fits in 16 bits.
    static uint16_t Pattern(int x, int y) { return uint16_t(1 + x + 1000 * (y % 8)); }
    // Goes through the root widget, so the test also covers which child is picked for the point.
    void Route(uint16_t kind, int x, int y) {
        GuiMessage m = Mouse(kind, x, y);
        TheRootWidget->HandleMessage(&m);
    }

    std::vector<Heard> log;
    ControlLogWindow* window = nullptr;
    platform::Surface* back = nullptr;
    std::vector<GuiPanel*> panels;
};

} // namespace

TEST_F(PanelFixture, SurfaceStartsAsTheBackgroundAndHitTestReadsItsPixels) {
    // Columns 0 to 9 of the picture are holes, so they read as zero.
    GuiPanel* panel = PatternPanel(100, 50, 60, 40, [](int x, int) { return x < 10; });
    ASSERT_NE(panel->surface, nullptr);
    EXPECT_EQ(panel->surface->PixelAt(20, 3), Pattern(20, 3));
    EXPECT_EQ(panel->pitch, panel->surface->pitch() / 2);
    EXPECT_EQ(panel->id, 0);
    EXPECT_EQ(panel->variant, -1); // no title drag
    struct Case {
        int x, y;
        uint16_t expected;
    };
    // Points are in screen coordinates: (120, 53) is local (20, 3), and (105, 60) is local x 5,
    // which is inside the hole.
    const Case cases[] = {
        {120, 53, Pattern(20, 3)},
        {105, 60, 0},
        // Outside the picture (the rectangle may be larger than it) a panel is transparent.
        {99, 60, 0},
        {160, 60, 0},
        {130, 90, 0},
        {130, 49, 0},
    };
    for (const Case& c : cases) {
        Point p(c.x, c.y);
        EXPECT_EQ(panel->HitTest(&p), c.expected) << c.x << "," << c.y;
    }
    // The rectangle now reaches past the 60-pixel picture, and (250, 60) falls in that extra part,
    // so it must still read as transparent.
    panel->rect.right = 300;
    Point far(250, 60);
    EXPECT_EQ(panel->HitTest(&far), 0);
    EXPECT_EQ(panel->lockCount, 0);

    // Without a picture a panel takes points only while a battle view or the editor's view is up.
    auto* bare = new GuiPanel(nullptr, new Rect(0, 0, 10, 10), TheRootWidget, window, 1, 1, 0);
    panels.push_back(bare);
    Point p(5, 5);
    EXPECT_EQ(bare->HitTest(&p), 0);
    StageEditor editor;
    // A nonzero viewWord on the current editor is what makes the bare panel start taking points.
    editor.viewWord = 1;
    TheStageEditor = &editor;
    EXPECT_EQ(bare->HitTest(&p), 1);
    // Reset so that later tests do not see a stage editor pointing at this stack object.
    TheStageEditor = nullptr;
    // A plain container made in code takes every point of its rectangle.
    auto* container = new GuiPanel(new Rect(0, 0, 10, 10), TheRootWidget, window, 1, 1, 0);
    panels.push_back(container);
    EXPECT_EQ(container->HitTest(&p), 1);
}

// The front panel covers 150 to 249 with holes in its first 20 columns. Screen x 160 is local 10
// there, a hole, so the press goes to the panel behind at its local (60, 50). Screen x 175 is
// local 25 in front, which is solid, so the front panel takes it.
TEST_F(PanelFixture, APressOnATransparentPixelGoesToThePanelBehind) {
    GuiPanel* behind = PatternPanel(100, 100, 100, 100);
    GuiPanel* front = PatternPanel(150, 100, 100, 100, [](int x, int) { return x < 20; });
    // The panel made last is first in the root's child list, so it is tested first.
    ASSERT_EQ(TheRootWidget->children->First(), reinterpret_cast<uintptr_t>(front));
    Route(GuiMessage::kLeftDown, 160, 150);
    EXPECT_EQ(log, (std::vector<Heard>{At("Press", behind, 60, 50)}));
    log.clear();
    Route(GuiMessage::kLeftDown, 175, 150);
    EXPECT_EQ(log, (std::vector<Heard>{At("Press", front, 25, 50)}));
}

TEST_F(PanelFixture, ADraggablePanelMovesByItsTopStrip) {
    GuiPanel* panel = PatternPanel(100, 100, 200, 100);
    // Calls OnMouse directly, so the point is taken as the panel's local coordinates.
    auto press = [&](int x, int y) {
        GuiMessage m = Mouse(GuiMessage::kLeftDown, x, y);
        panel->OnMouse(&m);
    };
    // Not draggable: the whole panel is body.
    press(10, 10);
    EXPECT_EQ(log, (std::vector<Heard>{At("Press", panel, 10, 10)}));
    EXPECT_EQ(panel->dragging, 0);
    log.clear();

    // With variant 0 the panel is laid out as a handle above row 30, then a dead band, then the
    // body: y 29 grabs, y 32 is ignored, y 40 is a press.
    panel->variant = 0; // the top strip becomes a handle
    // The strip below the handle and above the body takes nothing.
    press(10, 32);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(panel->dragging, 0);
    press(10, 40);
    EXPECT_EQ(log, (std::vector<Heard>{At("Press", panel, 10, 40)}));
    log.clear();

    press(10, 29);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(panel->dragging, 1);
    EXPECT_EQ(panel->dragArmed, 1);
    EXPECT_EQ(TheMouseCursor->panelDrag, 1);
    EXPECT_EQ(TheMouseCursor->captured, panel);
    // The drag began at local (10, 29). A move to (25, 24) is a shift of (+15, -5), so the
    // rectangle goes from (100, 100) to (115, 95).
    GuiMessage move = Mouse(GuiMessage::kMouseMove, 25, 24);
    panel->OnMouse(&move);
    EXPECT_EQ(panel->rect.left, 115);
    EXPECT_EQ(panel->rect.top, 95);
    // Releasing ends the drag, gives the pointer back and reports no press.
    GuiMessage up = Mouse(GuiMessage::kLeftUp, 25, 24);
    panel->OnMouse(&up);
    EXPECT_EQ(panel->dragging, 0);
    EXPECT_EQ(TheMouseCursor->panelDrag, 0);
    EXPECT_EQ(TheMouseCursor->captured, nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(PanelFixture, DrawingClipsToTheScreen) {
    struct Case {
        int left, top;
        // Each case is a 200 x 100 panel drawn on an 800 x 600 screen. For left -50 the first 50
        // columns are off screen, so screen x 0 shows source x 50, and the last column is -50 +
        // 200 - 1 = 149. For (700, 550) only a 100 x 50 corner shows, so (799, 599) shows source
        // (99, 49).
        int screenX, screenY, sourceX, sourceY; // one pixel that must show
        int lastX, lastY;                       // the last column and row drawn
    };
    const Case cases[] = {
        {-50, 20, 0, 20, 50, 0, 149, 119},
        {30, -40, 30, 0, 0, 40, 229, 59},
        {700, 550, 799, 599, 99, 49, 799, 599},
        {10, 10, 10, 10, 0, 0, 209, 109},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
        GuiPanel* panel = PatternPanel(c.left, c.top, 200, 100);
        // The back surface is cleared to zero first. Since Pattern is never zero, a nonzero pixel
        // means it was drawn, and a zero pixel just past the last row or column means the draw
        // stopped there.
        back->Blt(nullptr, Picture(800, 600, 0)->surface, nullptr, platform::DDBLT_WAIT);
        panel->Draw();
        EXPECT_EQ(back->PixelAt(c.screenX, c.screenY), Pattern(c.sourceX, c.sourceY));
        EXPECT_NE(back->PixelAt(c.lastX, c.lastY), 0);
        if (c.lastX < 799) {
            EXPECT_EQ(back->PixelAt(c.lastX + 1, c.lastY), 0);
        }
        if (c.lastY < 599) {
            EXPECT_EQ(back->PixelAt(c.lastX, c.lastY + 1), 0);
        }
        Drop(panel);
        // The panel is already dropped, so it is taken off the list to keep TearDown from dropping
        // it a second time.
        panels.pop_back();
    }
}

TEST_F(PanelFixture, NestedPanelsAreComposedAndANegativeOneStopsTheFrame) {
    GuiPanel* outer = PatternPanel(0, 0, 200, 100);
    GuiImage* innerBack = Picture(20, 10, 0x7777);
    // The inner rectangle is in outer's coordinates and outer sits at the screen origin, so (55,
    // 55) is the same point on both surfaces.
    auto* inner = new GuiPanel(innerBack, new Rect(50, 50, 70, 60), outer, window, 1, 1, 0);
    outer->Draw();
    EXPECT_EQ(outer->surface->PixelAt(55, 55), 0x7777);
    EXPECT_EQ(back->PixelAt(55, 55), 0x7777);
    // A hidden nested panel is not composed.
    outer->RefreshChild(inner);
    EXPECT_EQ(outer->surface->PixelAt(55, 55), Pattern(55, 55));
    inner->visible = 0;
    outer->Draw();
    EXPECT_EQ(outer->surface->PixelAt(55, 55), Pattern(55, 55));
    inner->visible = 1;
    back->Blt(nullptr, Picture(800, 600, 0)->surface, nullptr, platform::DDBLT_WAIT);
    // A rectangle with negative width makes Draw stop the frame, so outer is not put onto the
    // cleared back surface and (5, 5) stays zero.
    inner->rect.right = inner->rect.left - 1;
    outer->Draw();
    EXPECT_EQ(back->PixelAt(5, 5), 0);
    EXPECT_EQ(outer->surface->PixelAt(55, 55), Pattern(55, 55));
}

TEST_F(PanelFixture, RefreshControlResetsByTheControlsOwnKind) {
    GuiPanel* panel = PatternPanel(0, 0, 200, 100);
    GuiImage* table[4] = {Picture(20, 20, 0x1111), Picture(20, 20, 0x2222), Picture(20, 20, 0x3333),
                          Picture(20, 20, 0x4444)};
    // Every control shares one picture table: index 0 is 0x1111 and the pressed look is 0x2222.
    auto* a = new Button(table, 0, new Rect(0, 0, 20, 20), panel, window, 1);
    auto* b = new Button(table, 0, new Rect(30, 0, 50, 20), panel, window, 1);
    auto* other = new Button(table, 0, new Rect(60, 0, 80, 20), panel, window, 1);
    // A toggle in a button group: it is reset as a toggle, never taken for a button.
    auto* toggle = new ToggleButton(nullptr, 0, new Rect(90, 0, 110, 20), panel, window, 1);
    auto* pictured = new ToggleButton(table, 0, new Rect(120, 0, 140, 20), panel, window, 1);
    // a, b and toggle share group 0x107, other is in 0x108 and pictured is in 0x400.
    a->groupWord = b->groupWord = toggle->groupWord = 0x107;
    other->groupWord = 0x108;
    pictured->groupWord = 0x400;
    for (Button* x : {a, b, other}) {
        x->ShowPressed();
        x->enabled = 0;
    }
    // A hidden, pressed button over the toggle's area. The pixel there must stay the background,
    // which shows that neither the toggle without pictures nor the hidden button gets painted as a
    // button.
    auto* painter = new Button(table, 0, new Rect(90, 0, 110, 20), panel, window, 1);
    painter->ShowPressed();
    painter->visible = 0;
    // Buttons of group 0x107 go back to their normal picture and are enabled again; other, in
    // group 0x108, stays pressed and disabled.
    panel->RefreshControl(0x107);
    EXPECT_EQ(panel->surface->PixelAt(5, 5), 0x1111);
    EXPECT_EQ(panel->surface->PixelAt(35, 5), 0x1111);
    EXPECT_EQ(a->enabled, 1);
    EXPECT_EQ(panel->surface->PixelAt(65, 5), 0x2222);
    EXPECT_EQ(other->enabled, 0);
    EXPECT_EQ(panel->surface->PixelAt(95, 5), Pattern(95, 5));
    // 0x400 redraws the toggles of that group.
    pictured->ShowHover();
    // current is set to the normal index while the hover look is on screen, so only a redraw from
    // RefreshControl can bring back 0x1111.
    pictured->current = pictured->normalIndex;
    panel->RefreshControl(0x400);
    EXPECT_EQ(panel->surface->PixelAt(125, 5), 0x1111);
    EXPECT_EQ(panel->surface->PixelAt(65, 5), 0x2222);
}

TEST_F(PanelFixture, TextsAreRefreshedEveryPeriodAndIdlePressesReachTheListener) {
    GuiPanel* panel = PatternPanel(0, 0, 200, 100);
    auto* label = new TextLabel(nullptr, 0, new Rect(0, 0, 10, 10), panel, window, 1, 0);
    label->id = 0x200;
    label->SetTextColor(7);
    // With a period of 5 starting at 5, the text is refreshed on frames 5 and 10, one log entry
    // each, so 2 in ten frames.
    panel->refreshPeriod = 5;
    panel->refreshCountdown = 5;
    int updates = 0;
    for (int frame = 1; frame <= 10; ++frame) {
        log.clear();
        panel->Draw();
        updates += int(log.size());
        EXPECT_EQ(log.size(), (frame % 5 == 0) ? 1u : 0u) << frame;
    }
    EXPECT_EQ(updates, 2);
    log.clear();
    // NotifyOutsidePress tells the listener through PanelIdle.
    panel->NotifyOutsidePress();
    EXPECT_EQ(log, (std::vector<Heard>{{"PanelIdle", window}}));
}

TEST_F(PanelFixture, AFullScreenPanelIsTheBackdropAndIsCopiedWithoutKey) {
    // The flag is raised before the 800 x 600 panel is made; the panel takes the flag and clears
    // it.
    ScreenBackdropFlag = 1;
    GuiPanel* panel = PatternPanel(0, 0, 800, 600, [](int x, int y) { return x < 4 && y < 4; });
    EXPECT_EQ(FullScreenPanelSurface, panel->surface);
    EXPECT_EQ(ScreenBackdropFlag, 0);
    // The screen is filled with 0x5555. The hole pixel (1, 1) comes out 0 on the screen, which
    // shows the backdrop is copied with no transparent color.
    back->Blt(nullptr, Picture(800, 600, 0x5555)->surface, nullptr, platform::DDBLT_WAIT);
    panel->Draw();
    EXPECT_EQ(back->PixelAt(1, 1), 0);
    EXPECT_EQ(back->PixelAt(799, 599), Pattern(799, 599));
    Drop(panel);
    // Already dropped above, so TearDown must not drop it again; dropping it also clears
    // FullScreenPanelSurface.
    panels.clear();
    EXPECT_EQ(FullScreenPanelSurface, nullptr);
}
