/*
 * Tests the platform menu layer. Menus are built with CreateMenu, CreatePopupMenu and AppendMenuA
 * and read back as a tree with DescribeMenu. They are attached to windows from DialogFixture, and
 * a chosen item becomes a WM_COMMAND that the message loop delivers to the window procedure. The
 * fixture's ToolsMenu builds the bar the tests start from. Ownership runs through every test: a
 * bar given to a window is freed with it, a bar taken back is the caller's again, and a pop-up
 * appended to a menu is freed with that menu, never on its own.
 */
#include "DialogFixture.h"

#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "tests/support/seams/MenuSeams.h"

using namespace platform;
using namespace dialog_fixture;

namespace {

class Menus : public DialogFixture {
protected:
    // "Tools" with two pop-ups, one with a separator.
    static HMENU ToolsMenu() {
        // The bar gets three entries: two pop-ups and one plain item. DescribeMenu reports the
        // pop-ups with id 0 and the plain item with its own id.
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 40001, "\xb6\x7d\xb1\xd2"); // Big5 "開啟"
        // The separator takes a slot of its own, so this pop-up ends with three items, not two.
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_STRING, 40002, "Save");
        HMENU tables = CreatePopupMenu();
        AppendMenuA(tables, MF_STRING, 40010, "City");
        // With MF_POPUP the id argument carries the pop-up handle, and from here on the pop-up is
        // freed with the bar.
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(file), "Tools");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(tables), "Tables");
        AppendMenuA(bar, MF_STRING, 40099, "About");
        return bar;
    }
};

TEST_F(Menus, DescribeMenuGivesTheTreeAsBuilt) {
    HMENU bar = ToolsMenu();
    // DescribeMenu returns nested items: a pop-up entry has id 0 and its children in items, a
    // plain item has its id and no children.
    auto items = DescribeMenu(bar);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Tools");
    EXPECT_EQ(items[0].id, 0u);
    ASSERT_EQ(items[0].items.size(), 3u);
    EXPECT_EQ(items[0].items[0].text, "\xb6\x7d\xb1\xd2");
    EXPECT_EQ(items[0].items[0].id, 40001u);
    EXPECT_TRUE(items[0].items[1].separator);
    EXPECT_EQ(items[0].items[1].id, 0u);
    EXPECT_EQ(items[0].items[2].id, 40002u);
    ASSERT_EQ(items[1].items.size(), 1u);
    EXPECT_EQ(items[1].items[0].id, 40010u);
    EXPECT_EQ(items[2].id, 40099u);
    EXPECT_TRUE(items[2].items.empty());
    // Once destroyed the handle is unknown, so describing it gives an empty list instead of the
    // old tree.
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_TRUE(DescribeMenu(bar).empty());
}

struct ChoiceCase {
    uint32_t id;
    bool taken;
};

TEST_F(Menus, ChoosingAnItemReachesTheWindowProcedureAsWmCommandThroughTheGameLoop) {
    HWND window = MakeWindow();
    ASSERT_TRUE(SetMenu(window, ToolsMenu()));
    // 40003 was never appended, and 0 is the id separators and pop-ups carry, so neither choice is
    // taken.
    const ChoiceCase cases[] = {{40001, true}, {40010, true}, {40099, true}, {40003, false}, {0, false}};
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(ChooseMenuItem(window, c.id), c.taken ? 1 : 0) << c.id;
    // The loop runs with a fresh WindowList. The quit is posted after the WM_COMMAND messages that
    // ChooseMenuItem queued, so they are all dispatched before RunMessageLoop returns the quit's
    // code 0.
    WindowList = new LinkList;
    PostQuitMessage(0);
    EXPECT_EQ(RunMessageLoop(), 0);
    delete WindowList;
    WindowList = nullptr;
    std::vector<WPARAM> commands;
    for (const Seen& s : windowSeen) {
        if (s.message != WM_COMMAND) continue;
        EXPECT_EQ(s.window, window);
        EXPECT_EQ(s.lParam, 0);
        commands.push_back(s.wParam);
    }
    // Only the three taken choices arrive, in the order chosen, each with the item id in wParam
    // and 0 in lParam.
    EXPECT_EQ(commands, (std::vector<WPARAM>{40001, 40010, 40099}));
    // Another window, without a menu, chooses nothing.
    HWND bare = MakeWindow();
    EXPECT_FALSE(ChooseMenuItem(bare, 40001));
    EXPECT_FALSE(ChooseMenuItem(nullptr, 40001));
    DestroyWindow(bare);
    DestroyWindow(window);
}

TEST_F(Menus, TheWindowOwnsItsMenuAndTakesItAlongWhenDestroyed) {
    HMENU bar = ToolsMenu();
    HWND window = MakeWindow(bar);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetMenu(window), bar) << "given at creation";
    EXPECT_FALSE(DestroyWindow(window) == 0);
    EXPECT_EQ(GetMenu(window), nullptr);
    // The bar went with the window, so its handle is dead and destroying it again fails.
    EXPECT_TRUE(DescribeMenu(bar).empty()) << "freed with its window";
    EXPECT_FALSE(DestroyMenu(bar));

    // Taken off the window, a menu is the caller's again.
    HWND other = MakeWindow();
    HMENU second = ToolsMenu();
    SetMenu(other, second);
    // Setting no menu detaches the bar without freeing it: it still describes its three entries,
    // and the caller must destroy it.
    SetMenu(other, nullptr);
    EXPECT_EQ(GetMenu(other), nullptr);
    EXPECT_FALSE(ChooseMenuItem(other, 40001));
    EXPECT_EQ(DescribeMenu(second).size(), 3u);
    EXPECT_TRUE(DestroyMenu(second));
    DestroyWindow(other);
}

TEST_F(Menus, MisusedHandlesAreRefused) {
    HMENU bogus = reinterpret_cast<HMENU>(uintptr_t{0x40});
    EXPECT_FALSE(AppendMenuA(nullptr, MF_STRING, 1, "x"));
    EXPECT_FALSE(AppendMenuA(bogus, MF_STRING, 1, "x"));
    EXPECT_FALSE(DestroyMenu(nullptr));
    EXPECT_FALSE(DestroyMenu(bogus));
    EXPECT_TRUE(DescribeMenu(bogus).empty());

    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(bogus), "x"));
    EXPECT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(popup), "a"));
    // A pop-up may have only one parent. Appending it a second time, putting its parent under it,
    // or putting it under itself is refused each time.
    EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(popup), "twice"));
    EXPECT_FALSE(AppendMenuA(popup, MF_POPUP, reinterpret_cast<uintptr_t>(bar), "its own parent"));
    EXPECT_FALSE(AppendMenuA(popup, MF_POPUP, reinterpret_cast<uintptr_t>(popup), "itself"));
    EXPECT_TRUE(AppendMenuA(popup, MF_POPUP, reinterpret_cast<uintptr_t>(inner), "b"));
    // The pop-up is owned by bar, so it cannot be destroyed alone; destroying bar below frees
    // popup and inner with it.
    EXPECT_FALSE(DestroyMenu(popup)) << "a pop-up goes with its menu";
    HWND window = MakeWindow();
    // SetMenu takes only menu bars, and refuses a null window.
    EXPECT_FALSE(SetMenu(window, popup)) << "a pop-up is no menu bar";
    EXPECT_FALSE(SetMenu(nullptr, bar));
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(DestroyMenu(inner)) << "already gone with its menu";
    DestroyWindow(window);
}

} // namespace
