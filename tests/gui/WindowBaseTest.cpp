/*
 * Tests the base window class: its default handlers ignore every notification and return 1, its
 * widget switches act only on an assigned widget, BuildLayoutPanel turns a layout file into a
 * panel, and CloseWindowAndPanel detaches at once but deletes later. An unreadable layout still
 * yields both parts, with an empty panel and one new open error, while a readable one gives a
 * panel placed and drawn by the layout's first image. The closing test needs the root fixture and
 * a resource store before the panel is built, and deletions wait for the deferred-delete scope to
 * end.
 */
#include "GuiTestSupport.h"
#include "engine/ErrorList.h"
#include "engine/LinkList.h"
#include "engine/Point.h"
#include "engine/Rect.h"
#include "engine/ResourceStore.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/RootWidget.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "support/PendingDeletes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {
// A free-standing widget: the constructor takes over the heap rectangle.
std::unique_ptr<Widget> MakeWidget() {
    return std::make_unique<Widget>(new Rect(0, 0, 10, 10), nullptr, nullptr, 0);
}
} // namespace

TEST(WindowBase, AWindowThatOverridesNothingIgnoresEverything) {
    Window w;
    EXPECT_EQ(w.active, 1);
    auto widget = MakeWidget();
    Widget& control = *widget;
    Point p{3, 4};
    // Click and hover get a null point here, so the defaults are shown to take one without reading
    // it.
    w.OnControlPress(&control, &p);
    w.OnControlClick(&control, nullptr);
    w.OnControlHover(&control, nullptr);
    w.OnNotify(nullptr, 1);
    EXPECT_EQ(w.Query11(&control), 1);
    EXPECT_EQ(w.Close(1), 1);
    EXPECT_EQ(control.enabled, 1);
    // Deactivate touches only the active byte.
    w.firstWidget = &control;
    w.Deactivate();
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(control.enabled, 1);
    w.Activate();
    EXPECT_EQ(w.active, 1);
}

TEST(WindowBase, WidgetSwitchesSetTheirWidgetAndIgnoreAMissingOne) {
    Window w;
    // No widgets: nothing happens.
    w.EnableFirstWidget();
    w.DisableFirstWidget();
    w.EnableSecondWidget();
    w.DisableSecondWidget();
    auto wa = MakeWidget(), wb = MakeWidget();
    Widget& a = *wa;
    Widget& b = *wb;
    w.firstWidget = &a;
    w.secondWidget = &b;
    // Disabling the first widget leaves the second one enabled.
    w.DisableFirstWidget();
    EXPECT_EQ(a.enabled, 0);
    EXPECT_EQ(b.enabled, 1);
    w.DisableSecondWidget();
    EXPECT_EQ(b.enabled, 0);
    w.EnableFirstWidget();
    w.EnableSecondWidget();
    EXPECT_EQ(a.enabled, 1);
    EXPECT_EQ(b.enabled, 1);
}

TEST(WindowBase, UnreadableLayoutGivesAnEmptyPanelAndAnErrorRecord) {
    Zu_ErrorList& errors = Zu_ErrorList::Global();
    // The count is taken first because the global list may already hold records from earlier
    // tests.
    const int before = errors.GetCount();
    auto rootWidget = MakeWidget();
    Widget& root = *rootWidget;
    Window w;
    // The file does not exist in the working folder, so the open fails.
    LayoutWindowParts parts = BuildLayoutPanel("NoSuchLayout.gui", &root, &w);
    ASSERT_NE(parts.layout, nullptr);
    ASSERT_NE(parts.panel, nullptr);
    EXPECT_EQ(parts.layout->FirstImage(), nullptr);
    EXPECT_EQ(parts.panel->rect.left, 0);
    EXPECT_EQ(parts.panel->rect.right, 0);
    EXPECT_EQ(parts.panel->listener, &w);
    EXPECT_EQ(errors.GetCount(), before + 1);
    EXPECT_EQ(errors.GetCurrent()->kind, Zu_ErrorList::KindOpen);
    // The caller owns both returned objects.
    delete parts.panel;
    delete parts.layout;
}

TEST(WindowBase, ReadableLayoutGivesThePanelOfItsBackground) {
    const auto file = std::filesystem::temp_directory_path() / "kardol-winbase.gui";
    {
        std::ofstream out(file, std::ios::binary);
        const uint32_t words[] = {0, 1, 100, 50, 300, 250, 0, 0, 0, 0xFFFFFFFF, 0};
        out.write(reinterpret_cast<const char*>(words), sizeof words);
    }
    const auto previous = std::filesystem::current_path();
    // The layout is opened by a relative name, so the working folder is switched for the build and
    // restored at once, before any assertion could return early.
    std::filesystem::current_path(file.parent_path());
    auto rootWidget = MakeWidget();
    Widget& root = *rootWidget;
    Window w;
    LayoutWindowParts parts = BuildLayoutPanel("kardol-winbase.gui", &root, &w);
    std::filesystem::current_path(previous);
    // Removed before the assertions so a failed ASSERT leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_NE(parts.layout->FirstImage(), nullptr);
    EXPECT_EQ(parts.panel->background, parts.layout->FirstImage()); // else the window is invisible
    EXPECT_EQ(parts.panel->rect.left, 100);
    EXPECT_EQ(parts.panel->rect.bottom, 250);
    delete parts.panel;
    delete parts.layout;
}

namespace {
class WindowCloseTest : public GuiRootFixture {};

// A window that closes itself from one of its own notifications.
class SelfClosingWindow : public Window {
public:
    GuiPanel* panel = nullptr;
    // -1 until a click is handled.
    int closedWith = -1;
    void OnControlClick(Widget*, Point*) override {
        closedWith = 7;
        CloseWindowAndPanel(panel, 7);
        // Still inside the notification: the object must be alive here.
        closedWith = 8;
    }
};
} // namespace

TEST_F(WindowCloseTest, AClosedWindowLeavesAtOnceAndIsDeletedAfterTheMessage) {
    // Closing takes the panel out of the store's draw list, so a store must exist; it is deleted
    // and nulled at the end for later tests.
    TheResourceStore = new ResourceStore;
    auto* w = new SelfClosingWindow;
    w->panel = new GuiPanel(new Rect(0, 0, 100, 100), TheRootWidget, w, 1, 1, 0);
    // The panel's parent puts it among the root's children; adding it to the draw list as well
    // lets the test see both removals.
    TheResourceStore->drawList->Add(reinterpret_cast<uintptr_t>(w->panel));
    ASSERT_TRUE(TheRootWidget->children->Contains(reinterpret_cast<uintptr_t>(w->panel)));
    {
        // While this scope lives, the window and panel are queued rather than freed (two entries),
        // which is why the handler can still write 8 after closing; leaving the scope empties the
        // queue.
        DeferredDeleteScope message;
        w->OnControlClick(nullptr, nullptr);
        EXPECT_EQ(w->closedWith, 8);
        EXPECT_EQ(w->panel->result, 7);
        EXPECT_FALSE(TheRootWidget->children->Contains(reinterpret_cast<uintptr_t>(w->panel)));
        EXPECT_FALSE(TheResourceStore->drawList->Contains(reinterpret_cast<uintptr_t>(w->panel)));
        EXPECT_EQ(PendingDeleteCount(), 2);
    }
    EXPECT_EQ(PendingDeleteCount(), 0);
    // Without a panel the window alone goes; deleting it by other means cancels the queued delete.
    auto* plain = new Window;
    // With no panel, only the window is queued.
    EXPECT_EQ(plain->CloseWindowAndPanel(nullptr, 0), 1);
    EXPECT_EQ(PendingDeleteCount(), 1);
    delete plain;
    EXPECT_EQ(PendingDeleteCount(), 0);
    delete TheResourceStore;
    TheResourceStore = nullptr;
}
