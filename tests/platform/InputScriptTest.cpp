// The scripted input of KARDOL_INPUT: what a script reads as, what it is refused for, and the
// messages a step posts.
#include "platform/InputScript.h"
#include "platform/Messages.h"
#include "platform/ScriptMarks.h"
#include "platform/Window.h"
#include "tests/support/seams/MessageQueueSeams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The queue holds one click at (x, y) as a person's: move, press, release, and nothing after.
void ExpectOneClickAt(platform::HWND w, int x, int y) {
    const platform::UINT expected[3] = {platform::WM_MOUSEMOVE, platform::WM_LBUTTONDOWN,
                                        platform::WM_LBUTTONUP};
    for (platform::UINT m : expected) {
        platform::MSG msg;
        ASSERT_TRUE(platform::PeekMessage(&msg, w, 0, 0, platform::PM_REMOVE));
        EXPECT_EQ(msg.message, m);
        EXPECT_EQ(msg.lParam & 0xFFFF, x);
        EXPECT_EQ((msg.lParam >> 16) & 0xFFFF, y);
    }
    platform::MSG rest;
    EXPECT_FALSE(platform::PeekMessage(&rest, w, 0, 0, platform::PM_REMOVE)) << "one click only";
}

TEST(InputScript, ReadsStepsInFrameOrder) {
    const auto steps = platform::ReadInputScript(
        "30:click 400,410;30:move 5,6;45:rclick 1,2;50:key 13;60:text HOSTPC;2500ms:click 3,4;90:close");
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 7u);
    const platform::InputStep& click = (*steps)[0];
    EXPECT_EQ(click.kind, platform::InputStep::Click);
    EXPECT_EQ(click.after, 30u);
    EXPECT_FALSE(click.inMilliseconds);
    EXPECT_EQ(click.x, 400);
    EXPECT_EQ(click.y, 410);
    EXPECT_EQ((*steps)[1].kind, platform::InputStep::Move);
    EXPECT_EQ((*steps)[2].kind, platform::InputStep::RightClick);
    EXPECT_EQ((*steps)[3].kind, platform::InputStep::Key);
    EXPECT_EQ((*steps)[3].key, 13);
    EXPECT_EQ((*steps)[4].kind, platform::InputStep::Text);
    EXPECT_EQ((*steps)[4].text, "HOSTPC");
    // Milliseconds count apart from frames.
    EXPECT_TRUE((*steps)[5].inMilliseconds);
    EXPECT_EQ((*steps)[5].after, 2500u);
    EXPECT_EQ((*steps)[6].kind, platform::InputStep::Close);
}

TEST(InputScript, RefusesWhatCannotBeMeant) {
    for (const char* bad : {"", "click 1,2", "10:click 1", "10:click 1,2,3", "10:click -1,2", "10:tap 1,2",
                            "20:click 1,2;10:click 1,2", "10:click 1,2;", "10:key 0", "10:key 300",
                            "10:text ", "x:click 1,2", "10click 1,2", "5m:click 1,2", "5msx:click 1,2",
                            "ms:click 1,2", "2000ms:close;1000ms:close", "10:close now"})
        EXPECT_FALSE(platform::ReadInputScript(bad).has_value()) << bad;
}

// An await holds the steps after it until a mark of the game has its value; the steps after it
// count from then, so their clock may start again below the steps before it.
TEST(InputScript, AwaitReadsAMarkAndStartsTheCountAgain) {
    const auto steps =
        platform::ReadInputScript("2000ms:click 1,2;await net=33;500ms:click 3,4;0:await ready=-1;10:close");
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 5u);
    const platform::InputStep& await = (*steps)[1];
    EXPECT_EQ(await.kind, platform::InputStep::Await);
    EXPECT_EQ(await.text, "net");
    EXPECT_EQ(await.key, 33);
    EXPECT_EQ(await.after, 0u);
    EXPECT_EQ((*steps)[2].after, 500u);
    EXPECT_EQ((*steps)[3].key, -1);
    for (const char* bad : {"10:await net", "10:await =3", "10:await net=", "10:await net=x",
                            "10:await net=3x", "await net=3;2000ms:close;1000ms:close"})
        EXPECT_FALSE(platform::ReadInputScript(bad).has_value()) << bad;
}

// Frame counts before and after a bare await: each unit counts on its own, and the dump step names
// its file.
TEST(InputScript, ABareAwaitFollowsFrameStepsAndADumpNamesItsFile) {
    const auto steps = platform::ReadInputScript(
        "10:click 400,360;40:click 400,282;await scene=3;10:dump /tmp/list.bmp;20:click 40,348;await mode=1;"
        "5:census /tmp/held.bmp");
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 7u);
    EXPECT_EQ((*steps)[6].kind, platform::InputStep::Census);
    EXPECT_EQ((*steps)[6].text, "/tmp/held.bmp");
    EXPECT_EQ((*steps)[2].kind, platform::InputStep::Await);
    EXPECT_EQ((*steps)[3].kind, platform::InputStep::Dump);
    EXPECT_EQ((*steps)[3].text, "/tmp/list.bmp");
    EXPECT_EQ((*steps)[3].after, 10u);
    EXPECT_EQ((*steps)[5].kind, platform::InputStep::Await);
    for (const char* bad : {"10:dump ", "10:dump", "10:census", "40:click 1,2;10:await mode=1",
                            "await mode=1;20:close;10:close"})
        EXPECT_FALSE(platform::ReadInputScript(bad).has_value()) << bad;
}

TEST(ScriptMarks, AMarkReadsItsLastValueAndAnUnsetOneMinusOne) {
    EXPECT_EQ(platform::ScriptMark("test-unset"), -1);
    platform::SetScriptMark("test-a", 4);
    platform::SetScriptMark("test-b", 7);
    platform::SetScriptMark("test-a", 33);
    EXPECT_EQ(platform::ScriptMark("test-a"), 33);
    EXPECT_EQ(platform::ScriptMark("test-b"), 7);
}

TEST(InputScript, ClickPostsMoveDownAndUpAtItsPoint) {
    platform::ResetMessageQueue();
    platform::HWND w = platform::AllocateWindowHandle();
    platform::InputStep step;
    step.kind = platform::InputStep::Click;
    step.x = 12;
    step.y = 34;
    platform::RunInputStep(w, step);
    ExpectOneClickAt(w, 12, 34);
    platform::ResetMessageQueue();
}

// A drag as a person makes it: the press and the release each move the pointer to their point first,
// and the moves between them carry the held button across the screen.
TEST(InputScript, PressMovesAndReleaseDragWithTheLeftButtonHeld) {
    const auto steps = platform::ReadInputScript("10:press 10,20;12:move 30,40;14:release 50,60");
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[0].kind, platform::InputStep::Press);
    EXPECT_EQ((*steps)[2].kind, platform::InputStep::Release);
    EXPECT_EQ((*steps)[2].x, 50);
    EXPECT_EQ((*steps)[2].y, 60);
    for (const char* bad : {"10:press 1", "10:press", "10:release -1,2", "10:press 1,2x"})
        EXPECT_FALSE(platform::ReadInputScript(bad).has_value()) << bad;

    platform::ResetMessageQueue();
    platform::HWND w = platform::AllocateWindowHandle();
    for (const platform::InputStep& step : *steps)
        platform::RunInputStep(w, step);
    const struct {
        platform::UINT message;
        int x, y;
    } expected[] = {{platform::WM_MOUSEMOVE, 10, 20},
                    {platform::WM_LBUTTONDOWN, 10, 20},
                    {platform::WM_MOUSEMOVE, 30, 40},
                    {platform::WM_MOUSEMOVE, 50, 60},
                    {platform::WM_LBUTTONUP, 50, 60}};
    for (const auto& m : expected) {
        platform::MSG msg;
        ASSERT_TRUE(platform::PeekMessage(&msg, w, 0, 0, platform::PM_REMOVE));
        EXPECT_EQ(msg.message, m.message);
        EXPECT_EQ(msg.lParam & 0xFFFF, m.x);
        EXPECT_EQ((msg.lParam >> 16) & 0xFFFF, m.y);
    }
    platform::MSG rest;
    EXPECT_FALSE(platform::PeekMessage(&rest, w, 0, 0, platform::PM_REMOVE));
    platform::ResetMessageQueue();
}

// A focus step takes the focus from the window as another window in front does, and gives it back:
// the same messages, a held button let go first.
TEST(InputScript, AFocusStepLosesAndRegainsTheFocusAsTheDesktopTellsIt) {
    const auto steps = platform::ReadInputScript("10:press 10,20;12:focus 0;3000ms:focus 1");
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[1].kind, platform::InputStep::Focus);
    EXPECT_EQ((*steps)[1].key, 0);
    EXPECT_EQ((*steps)[2].kind, platform::InputStep::Focus);
    EXPECT_EQ((*steps)[2].key, 1);
    for (const char* bad :
         {"10:focus", "10:focus ", "10:focus 2", "10:focus on", "10:focus 01", "10:focus 1,2"})
        EXPECT_FALSE(platform::ReadInputScript(bad).has_value()) << bad;

    platform::ResetMessageQueue();
    platform::HWND w = platform::AllocateWindowHandle();
    for (const platform::InputStep& step : *steps)
        platform::RunInputStep(w, step);
    const struct {
        platform::UINT message;
        platform::WPARAM wParam;
    } expected[] = {{platform::WM_MOUSEMOVE, 0},
                    {platform::WM_LBUTTONDOWN, 0},
                    {platform::WM_LBUTTONUP, 0},
                    {platform::WM_ACTIVATEAPP, 0},
                    {platform::WM_ACTIVATE, platform::WA_INACTIVE},
                    {platform::WM_ACTIVATEAPP, 1},
                    {platform::WM_ACTIVATE, platform::WA_ACTIVE}};
    for (const auto& m : expected) {
        platform::MSG msg;
        ASSERT_TRUE(platform::PeekMessage(&msg, w, 0, 0, platform::PM_REMOVE));
        EXPECT_EQ(msg.message, m.message);
        EXPECT_EQ(msg.wParam, m.wParam) << msg.message;
    }
    platform::MSG rest;
    EXPECT_FALSE(platform::PeekMessage(&rest, w, 0, 0, platform::PM_REMOVE));
    platform::ResetMessageQueue();
}

// An if runs its steps only while its mark has the value, and the script goes on after its endif
// either way; ifs nest, and every if needs its endif.
TEST(InputScript, AnIfRunsItsStepsOnlyWhileItsMarkHasTheValue) {
    const auto steps = platform::ReadInputScript(
        "30:click 1,2;40:if mode=1;if paused=1;0:text p;endif;5:key 27;endif;3:close");
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 8u);
    EXPECT_EQ((*steps)[1].kind, platform::InputStep::If);
    EXPECT_EQ((*steps)[1].text, "mode");
    EXPECT_EQ((*steps)[1].key, 1);
    EXPECT_EQ((*steps)[1].after, 40u);
    EXPECT_EQ((*steps)[4].kind, platform::InputStep::EndIf);
    // Each if and endif starts the count again.
    EXPECT_EQ((*steps)[7].after, 3u);
    // Skipped, the outer if goes on after its own endif, past the inner one.
    EXPECT_EQ(platform::SkipBranch(*steps, 2), 7u);
    EXPECT_EQ(platform::SkipBranch(*steps, 3), 5u);
    for (const char* bad :
         {"if mode=1", "endif", "if mode=1;endif;endif", "if mode;endif", "10:if mode=x;endif",
          "10:endif now", "if mode=1;20:click 1,2;10:click 1,2;endif"})
        EXPECT_FALSE(platform::ReadInputScript(bad).has_value()) << bad;
}

bool TestPoint(const char* name, int& x, int& y) {
    if (std::string(name) != "keep") return false;
    x = 77;
    y = 88;
    return true;
}

// A point the game names is asked for when its step runs; one the game cannot show is not clicked.
TEST(InputScript, ANamedPointIsWhereTheGameShowsItWhenTheStepRuns) {
    const auto steps = platform::ReadInputScript("10:click @keep;12:rclick @ground;14:move @keep-map");
    ASSERT_TRUE(steps.has_value());
    EXPECT_EQ((*steps)[0].text, "keep");
    EXPECT_EQ((*steps)[2].text, "keep-map");
    for (const char* bad : {"10:click @", "10:click @a b", "10:click @a;b"})
        EXPECT_FALSE(platform::ReadInputScript(bad).has_value()) << bad;

    platform::SetScriptPointHook(TestPoint);
    platform::ResetMessageQueue();
    platform::HWND w = platform::AllocateWindowHandle();
    for (const platform::InputStep& step : *steps)
        platform::RunInputStep(w, step);
    ExpectOneClickAt(w, 77, 88);
    platform::SetScriptPointHook(nullptr);
    platform::ResetMessageQueue();
}

} // namespace
