/*
 * Tests the map view's input slots and the lifetime of its panel. Each test gets a fresh 800 x 600
 * root widget and a map view installed as the game screen. Teardown unhooks the view before
 * deleting it and flushes deferred deletions before the root goes. The tests cover closing, left
 * presses that start a drag and dismiss banners, and right presses and releases.
 */
#include "WorldFixture.h"

#include "Program/BannerWindow.h"
#include "engine/KeyedTable37.h"
#include "engine/Point.h"
#include "engine/Rect.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiPanel.h"
#include "gui/RootWidget.h"
#include "support/TempFolder.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win99Window.h"

#include <gtest/gtest.h>

using namespace worldtest;

namespace {

class MapViewSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheRootWidget = new RootWidget(new Rect(0, 0, 800, 600));
        view = new MapView;
        TheGameController->gameScreen = view;
    }
    // Unhooks the view before deleting it, then flushes pending deletions before the root widget
    // is destroyed.
    void TearDown() override {
        TheGameController->gameScreen = nullptr;
        delete view;
        FlushDeferredDeletes();
        delete TheRootWidget;
        TheRootWidget = nullptr;
    }
    testsupport::TempFolder folder;
    World world;
    MapView* view = nullptr;
};

TEST_F(MapViewSlotsTest, ThePanelCoversTheMapAreaAndLeavesWithTheView) {
    ASSERT_NE(view->panel, nullptr);
    EXPECT_EQ(view->viewWidget, view->panel);
    // The panel spans the full width but stops 40 pixels above the root's bottom.
    EXPECT_EQ(view->panel->rect.right, 800);
    EXPECT_EQ(view->panel->rect.bottom, 560);
    EXPECT_EQ(view->panel->GetParent(), TheRootWidget);
    EXPECT_EQ(KeyedTable37::RedrawHook, &MapView::LockUnlockBackSurface);
    // A queued redraw that closing must discard.
    TheGameController->tileRedraws.push_back({1, 2, 3, 4, 0});
    // Closing hands both over for deletion at the end of the frame.
    TheGameController->gameScreen = nullptr;
    EXPECT_EQ(view->Close(1), 1);
    // Nulled so teardown's delete does nothing; the closed view is freed by the flush.
    view = nullptr;
    FlushDeferredDeletes();
    EXPECT_EQ(KeyedTable37::RedrawHook, nullptr);
    EXPECT_TRUE(TheGameController->tileRedraws.empty());
}

TEST_F(MapViewSlotsTest, ALeftPressStartsADragAndClosesAClosableBanner) {
    TheBanner = new Win25Window(TheRootWidget, view, "x", 1);
    Win25Window* banner = TheBanner;
    // Two ticks are too few for the banner to close; three are enough.
    BannerTicks = 2;
    Point p(120, 340);
    view->OnControlPress(view->panel, &p);
    EXPECT_EQ(TheBanner, banner); // not yet shown long enough
    EXPECT_EQ(TheGameController->leftHeld, 1);
    EXPECT_EQ(TheGameController->dragStartX, 120);
    EXPECT_EQ(TheGameController->dragStartY, 340);
    BannerTicks = 3;
    view->OnControlPress(view->panel, &p);
    EXPECT_EQ(TheBanner, nullptr);
    BannerTicks = 0;
    delete banner;
}

TEST_F(MapViewSlotsTest, ARightPressEndsCommandsAndPlacementOrCancelsTheDrag) {
    Point p(10, 10);
    TheGameController->leftHeld = 1;
    TheGameController->dragging = 1;
    view->commandMode = 4;
    view->placingBuilding = 1;
    // With a command or placement active, the first right press only ends those and leaves the
    // drag alone.
    view->OnControlRightPress(view->panel, &p);
    EXPECT_EQ(view->commandMode, 0);
    EXPECT_EQ(view->placingBuilding, 0);
    EXPECT_EQ(TheGameController->rightHeld, 0); // placement ended: nothing else
    EXPECT_EQ(TheGameController->dragging, 1);

    // The second press, with nothing to end, holds the button and cancels both drag and left hold.
    view->OnControlRightPress(view->panel, &p);
    EXPECT_EQ(TheGameController->rightHeld, 1);
    EXPECT_EQ(TheGameController->dragging, 0);
    EXPECT_EQ(TheGameController->leftHeld, 0);
    view->OnControlRightClick(view->panel, &p);
    EXPECT_EQ(TheGameController->rightHeld, 0);

    // Another widget's press is not the map's.
    view->OnControlRightPress(nullptr, &p);
    EXPECT_EQ(TheGameController->rightHeld, 0);
}

// The release keeps the held flag while the unit panel's skills or belt page is open.
TEST_F(MapViewSlotsTest, ARightReleaseKeepsTheButtonHeldOverTheSkillsAndBeltPages) {
    Point p(10, 10);
    Win99Window host;
    TheWin99 = &host;
    for (const int page : {0, 1, 2}) {
        host.GetPanel()->subPage = uint8_t(page);
        TheGameController->rightHeld = 1;
        view->OnControlRightClick(view->panel, &p);
        // Page 0 clears the held flag; pages 1 and 2 keep it.
        EXPECT_EQ(TheGameController->rightHeld, page == 0 ? 0 : 1) << page;
    }
    host.GetPanel()->subPage = 0;
    TheWin99 = nullptr;
}

} // namespace
