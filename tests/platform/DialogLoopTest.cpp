#include "DialogFixture.h"

#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "tests/support/seams/DialogSeams.h"

using namespace platform;
using namespace dialog_fixture;

namespace {

// The game's message loop with a modeless dialog in WindowList, as the editor keeps its tool windows.
class DialogGameLoop : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        main = MakeWindow();
        ASSERT_NE(main, nullptr);
        WindowList = new LinkList;
        tool.dialog = CreateDialogParamA(kFixtureId, main, FixtureProc, 0);
        ShowWindow(tool.dialog, SW_SHOW);
        WindowList->Add(reinterpret_cast<uintptr_t>(&tool));
        seen.clear();
        windowSeen.clear();
    }
    void TearDown() override {
        delete WindowList;
        WindowList = nullptr;
        DialogFixture::TearDown();
    }
    HWND main = nullptr;
    ModelessDialog tool;
};

TEST_F(DialogGameLoop, MessagesForTheDialogAndItsControlsGoToItAndTheRestToTheGame) {
    HWND d = tool.dialog;
    HWND gold = GetDlgItem(d, kGold);
    PostMessage(d, WM_USER + 3, 11, 22);
    // Typing into the gold box, a Big5 character as its two bytes, then one Backspace taking it off.
    for (WPARAM ch : {WPARAM('4'), WPARAM('2'), WPARAM(0xaa), WPARAM(0xf7), WPARAM(0x08), WPARAM('0')})
        PostMessage(gold, WM_CHAR, ch, 0);
    PostMessage(main, WM_USER + 4, 0, 0);
    PostMessage(main, WM_CHAR, 'z', 0); // the game's own typing stays the game's
    PostMessage(d, WM_KEYDOWN, VK_RETURN, 0);
    PostQuitMessage(7);
    EXPECT_EQ(RunMessageLoop(), 7);

    auto user = SeenOf(WM_USER + 3);
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].window, d);
    EXPECT_EQ(user[0].wParam, 11u);
    EXPECT_EQ(user[0].lParam, 22);
    auto commands = SeenOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 7u); // six EN_UPDATEs, then OK from Enter
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(commands[i].wParam, WPARAM(EN_UPDATE << 16 | kGold)) << i;
        EXPECT_EQ(commands[i].lParam, reinterpret_cast<LPARAM>(gold)) << i;
    }
    EXPECT_EQ(commands[6].wParam, WPARAM(BN_CLICKED << 16 | kOk));
    EXPECT_EQ(goldAtOk, "420") << "the Big5 character went whole with one Backspace";
    EXPECT_FALSE(DescribeDialogs()[0].visible) << "OK's EndDialog hid the modeless dialog";

    ASSERT_EQ(windowSeen.size(), 2u);
    EXPECT_EQ(windowSeen[0].message, WM_USER + 4u);
    EXPECT_EQ(windowSeen[1].message, WM_CHAR);
    for (const Seen& s : seen)
        EXPECT_NE(s.message, WM_USER + 4u);
}

TEST_F(DialogGameLoop, TypingIntoTheDialogGoesToTheFocusedEditAndEscapeCancels) {
    HWND d = tool.dialog;
    SetFocus(GetDlgItem(d, kGold));
    EXPECT_TRUE(DescribeDialogs()[0].controls[2].focused);
    PostMessage(d, WM_CHAR, '9', 0);
    PostMessage(d, WM_KEYDOWN, VK_ESCAPE, 0);
    PostQuitMessage(0);
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(Text(d, kGold), "9");
    auto commands = SeenOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].wParam, WPARAM(BN_CLICKED << 16 | kCancel));
    EXPECT_EQ(commands[1].lParam, reinterpret_cast<LPARAM>(GetDlgItem(d, kCancel)));
    EXPECT_TRUE(windowSeen.empty());
}

TEST_F(DialogGameLoop, DialogThatDestroysItselfInsideTheLoopLeavesTheLoopRunning) {
    HWND d = tool.dialog;
    HWND button = GetDlgItem(d, kSelfDestroy);
    // A click arriving as a message: the dialog goes, and what follows for it reaches nobody.
    PostMessage(d, WM_COMMAND, WPARAM(BN_CLICKED << 16 | kSelfDestroy), reinterpret_cast<LPARAM>(button));
    PostMessage(d, WM_USER + 5, 0, 0);
    PostMessage(main, WM_USER + 6, 0, 0);
    PostQuitMessage(3);
    // The editor drops its tool window from the list when the dialog is destroyed; until then the
    // loop must tolerate the stale handle.
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_EQ(SeenOf(WM_DESTROY).size(), 1u);
    EXPECT_TRUE(SeenOf(WM_USER + 5).empty());
    ASSERT_EQ(windowSeen.size(), 1u);
    EXPECT_EQ(windowSeen[0].message, WM_USER + 6u);
}

} // namespace
