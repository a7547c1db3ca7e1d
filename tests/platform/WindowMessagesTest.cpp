#include "platform/Messages.h"
#include "platform/Window.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "tests/support/seams/MessageBoxSeams.h"
#include "tests/support/seams/MessageQueueSeams.h"
#include "tests/support/seams/WindowSeams.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> seen;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageQueue();
        ResetWindowsForTest();
        seen.clear();
    }
    void TearDown() override {
        ResetWindowsForTest();
        ResetMessageQueue();
    }
    HWND Make(UINT classStyle, const char* name = "KardolTestWindow") {
        WNDCLASSA wc;
        wc.style = classStyle;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = name;
        EXPECT_NE(RegisterClassA(&wc), 0);
        return CreateWindowExA(0, name, name, WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    }
    // Every queued message, in order.
    std::vector<MSG> Drain() {
        std::vector<MSG> out;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            out.push_back(m);
        return out;
    }
};

} // namespace

TEST_F(WindowMessages, CreateShowAndCloseSendWhatAWindowProcedureExpects) {
    HWND w = Make(0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_CREATE);
    ShowWindow(w, SW_SHOW);
    std::vector<UINT> ids;
    for (const Seen& s : seen)
        ids.push_back(s.message);
    EXPECT_EQ(ids, (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_ACTIVATEAPP, WM_ACTIVATE}));
    EXPECT_EQ(seen[3].wParam, 1u);
    EXPECT_EQ(seen[1].lParam, (600 << 16) | 800);
    seen.clear();
    ShowWindow(w, SW_SHOW); // only the first show activates
    EXPECT_TRUE(seen.empty());

    RECT r{};
    ASSERT_TRUE(GetClientRect(w, &r));
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);

    // A close request reaches a class with a close box as WM_CLOSE; DefWindowProc destroys.
    HandleRawInput(w, RawInputEvent{RawInputEvent::Close});
    auto q = Drain();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].message, WM_CLOSE);
    DispatchMessage(&q[0]);
    EXPECT_EQ(seen.back().message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(w));
}

// The game-mode class has no close box; the desktop's request to end the program still arrives
// as WM_CLOSE, and the default handling destroys the window.
TEST_F(WindowMessages, TheDesktopsCloseRequestReachesTheGameModeWindowToo) {
    HWND w = Make(CS_VREDRAW | CS_HREDRAW | CS_NOCLOSE);
    HandleRawInput(w, RawInputEvent{RawInputEvent::Close});
    auto q = Drain();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].message, WM_CLOSE);
    DispatchMessage(&q[0]);
    EXPECT_EQ(seen.back().message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowMessages, MouseAndKeysBecomeMessagesWithClientCoordinatesAndKeyCodes) {
    HWND w = Make(0);
    RawInputEvent move{RawInputEvent::MouseMove};
    move.x = 123;
    move.y = 456;
    HandleRawInput(w, move);
    RawInputEvent right{RawInputEvent::MouseDown};
    right.button = 3;
    HandleRawInput(w, right);
    RawInputEvent leftUp{RawInputEvent::MouseUp};
    HandleRawInput(w, leftUp);
    RawInputEvent key{RawInputEvent::KeyDown};
    key.virtualKey = 'A';
    HandleRawInput(w, key);
    HandleRawInput(w, key); // auto-repeat
    key.kind = RawInputEvent::KeyUp;
    HandleRawInput(w, key);
    RawInputEvent alt{RawInputEvent::KeyDown};
    alt.virtualKey = VK_F1 + 3;
    alt.altDown = true;
    HandleRawInput(w, alt);

    auto q = Drain();
    ASSERT_EQ(q.size(), 7u);
    EXPECT_EQ(q[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(q[0].lParam & 0xFFFF, 123);
    EXPECT_EQ((q[0].lParam >> 16) & 0xFFFF, 456);
    EXPECT_EQ(q[1].message, WM_RBUTTONDOWN);
    EXPECT_EQ(q[2].message, WM_LBUTTONUP);
    EXPECT_EQ(q[3].message, WM_KEYDOWN);
    EXPECT_EQ(q[3].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(q[3].lParam & (1 << 30), 0);
    EXPECT_NE(q[4].lParam & (1 << 30), 0); // the key was already down
    EXPECT_EQ(q[5].message, WM_KEYUP);
    EXPECT_EQ(q[6].message, WM_SYSKEYDOWN);
    EXPECT_EQ(q[6].wParam, static_cast<WPARAM>(VK_F1 + 3));

    // Losing the focus releases what is still held (the right button, Shift, F4) and deactivates.
    HandleRawInput(w, key = RawInputEvent{RawInputEvent::KeyDown, 0, 0, 1, VK_SHIFT});
    HandleRawInput(w, RawInputEvent{RawInputEvent::FocusLost});
    q = Drain();
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(q[1].message, WM_RBUTTONUP);
    EXPECT_EQ(q[1].lParam, 0); // where the press was
    EXPECT_EQ(q[2].message, WM_KEYUP);
    EXPECT_EQ(q[2].wParam, static_cast<WPARAM>(VK_SHIFT));
    EXPECT_EQ(q[3].message, WM_KEYUP);
    EXPECT_EQ(q[3].wParam, static_cast<WPARAM>(VK_F1 + 3));
    EXPECT_EQ(q[4].message, WM_ACTIVATEAPP);
    EXPECT_EQ(q[4].wParam, 0u);
}

// A button or key let go while another window has the focus is never reported to this one: losing
// the focus releases what is held here, a button at the pointer's last place, and only that. A
// button already released, or pressed and released again, is not released twice.
TEST_F(WindowMessages, LosingTheFocusReleasesTheHeldButtonsAndKeysOnce) {
    struct Step {
        RawInputEvent::Kind kind;
        int button, key;
    };
    const struct {
        const char* name;
        std::vector<Step> held;
        std::vector<UINT> released; // what the focus loss posts before WM_ACTIVATEAPP
    } cases[] = {
        {"nothing held", {}, {}},
        {"the left button", {{RawInputEvent::MouseDown, 1, 0}}, {WM_LBUTTONUP}},
        {"the right button", {{RawInputEvent::MouseDown, 3, 0}}, {WM_RBUTTONUP}},
        {"a click finished", {{RawInputEvent::MouseDown, 1, 0}, {RawInputEvent::MouseUp, 1, 0}}, {}},
        {"both buttons and an arrow key",
         {{RawInputEvent::MouseDown, 1, 0},
          {RawInputEvent::MouseDown, 3, 0},
          {RawInputEvent::KeyDown, 0, VK_LEFT}},
         {WM_LBUTTONUP, WM_RBUTTONUP, WM_KEYUP}},
        {"a key let go", {{RawInputEvent::KeyDown, 0, 'A'}, {RawInputEvent::KeyUp, 0, 'A'}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Make(0);
        RawInputEvent move{RawInputEvent::MouseMove};
        move.x = 300;
        move.y = 200;
        HandleRawInput(w, move);
        for (const Step& step : c.held) {
            RawInputEvent e{step.kind};
            e.x = 300;
            e.y = 200;
            e.button = step.button;
            e.virtualKey = step.key;
            HandleRawInput(w, e);
        }
        // The pointer left for the other window from here.
        move.x = 790;
        move.y = 20;
        HandleRawInput(w, move);
        Drain();
        HandleRawInput(w, RawInputEvent{RawInputEvent::FocusLost});
        std::vector<MSG> q = Drain();
        std::vector<UINT> released;
        for (const MSG& m : q) {
            if (m.message == WM_ACTIVATEAPP) break;
            released.push_back(m.message);
            if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP) {
                EXPECT_EQ(m.lParam & 0xFFFF, 790);
                EXPECT_EQ((m.lParam >> 16) & 0xFFFF, 20);
            }
        }
        EXPECT_EQ(released, c.released);
        // A second loss, or the focus back, releases nothing more.
        HandleRawInput(w, RawInputEvent{RawInputEvent::FocusGained});
        HandleRawInput(w, RawInputEvent{RawInputEvent::FocusLost});
        for (const MSG& m : Drain())
            EXPECT_TRUE(m.message == WM_ACTIVATEAPP || m.message == WM_ACTIVATE) << m.message;
        ResetWindowsForTest();
        ResetMessageQueue();
    }
}

// A quick hand's Ctrl+1 or Shift+click reaches a busy program as one burst: the modifier's release
// already waits behind the key when the key is handled. The handler still finds the modifier held;
// a modifier let go before the key was pressed is not.
TEST_F(WindowMessages, AKeysHandlerFindsTheModifiersAsTheyStoodWhenTheKeyWasPressed) {
    struct Case {
        int modifier, key;
        bool releasedFirst;
    };
    const Case cases[] = {{VK_CONTROL, '1', false}, {VK_SHIFT, 'A', false}, {VK_CONTROL, '1', true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modifier " << c.modifier << " key " << c.key << " released first "
                                        << c.releasedFirst);
        HWND w = Make(0);
        auto event = [&](RawInputEvent::Kind kind, int vk) {
            RawInputEvent e{kind};
            e.virtualKey = vk;
            HandleRawInput(w, e);
        };
        event(RawInputEvent::KeyDown, c.modifier);
        if (c.releasedFirst) event(RawInputEvent::KeyUp, c.modifier);
        event(RawInputEvent::KeyDown, c.key);
        event(RawInputEvent::KeyUp, c.key);
        if (!c.releasedFirst) event(RawInputEvent::KeyUp, c.modifier);

        int heldAtKey = -1;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == WM_KEYDOWN && m.wParam == WPARAM(c.key))
                heldAtKey = (GetKeyState(c.modifier) & 0x8000) != 0;
        EXPECT_EQ(heldAtKey, c.releasedFirst ? 0 : 1);
        EXPECT_FALSE(GetKeyState(c.modifier) & 0x8000)
            << "the modifier stays held after its release was taken";
        ResetWindowsForTest();
        ResetMessageQueue();
    }
}

TEST_F(WindowMessages, TypedTextArrivesAsCp950BytesOneCharEach) {
    HWND w = Make(0);
    RawInputEvent text{RawInputEvent::Text};
    text.text = "\xE4\xB8\xAD"
                "a\xF0\x9F\x98\x80!"; // 中, a, an emoji CP950 lacks, !
    HandleRawInput(w, text);
    auto q = Drain();
    std::vector<WPARAM> chars;
    for (const MSG& m : q) {
        EXPECT_EQ(m.message, WM_CHAR);
        chars.push_back(m.wParam);
    }
    EXPECT_EQ(chars, (std::vector<WPARAM>{0xA4, 0xA4, 'a', '!'}));
}

TEST_F(WindowMessages, TranslateMessageGivesControlCharactersOnly) {
    HWND w = Make(0);
    struct Case {
        WPARAM key;
        bool gives;
    } cases[] = {{VK_RETURN, true}, {VK_BACK, true}, {VK_ESCAPE, true}, {'A', false}, {VK_UP, false}};
    for (const Case& c : cases) {
        MSG m{w, WM_KEYDOWN, c.key, 1, 0, {0, 0}};
        EXPECT_EQ(TranslateMessage(&m), c.gives ? 1 : 0);
        auto q = Drain();
        ASSERT_EQ(q.size(), c.gives ? 1u : 0u) << c.key;
        if (c.gives) {
            EXPECT_EQ(q[0].message, WM_CHAR);
            EXPECT_EQ(q[0].wParam, c.key);
        }
    }
}

TEST_F(WindowMessages, ATranslatedCharacterComesBeforeKeysTypedAfterIt) {
    HWND w = Make(0);
    // Enter and then "x" reach the queue in one pump pass, before the loop takes the Enter.
    RawInputEvent enter{RawInputEvent::KeyDown};
    enter.virtualKey = VK_RETURN;
    RawInputEvent x{RawInputEvent::KeyDown};
    x.virtualKey = 'X';
    RawInputEvent text{RawInputEvent::Text};
    text.text = "x";
    HandleRawInput(w, enter);
    HandleRawInput(w, x);
    HandleRawInput(w, text);
    std::vector<WPARAM> typed;
    MSG m{};
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        if (m.message == WM_CHAR) typed.push_back(m.wParam);
    }
    EXPECT_EQ(typed, (std::vector<WPARAM>{'\r', 'x'}));
}

TEST_F(WindowMessages, SdlKeysMapToVirtualKeys) {
    struct Case {
        int32_t sdl;
        int vk;
    } cases[] = {{'a', 'A'},
                 {'z', 'Z'},
                 {'7', '7'},
                 {'\r', VK_RETURN},
                 {27, VK_ESCAPE},
                 {0x40000052, VK_UP},
                 {0x40000051, VK_DOWN},
                 {0x4000004B, VK_PRIOR},
                 {0x4000003A, VK_F1},
                 {0x40000045, VK_F12},
                 {0x400000E0, VK_CONTROL},
                 // The speed keys, on the keypad and on the main keyboard.
                 {0x40000057, VK_ADD},
                 {'+', VK_ADD},
                 {'=', VK_ADD},
                 {0x40000056, VK_SUBTRACT},
                 {'-', VK_SUBTRACT},
                 {'[', 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << c.sdl;
}

#include "platform/MessageBox.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(MessageBoxHeadless, LogsTheBoxAndAnswersQueuedOrFirstButton) {
    testsupport::TempFolder folder;
    TakeShownMessageBoxes();
    // "Could not read file %s!" with caption "Tools", and a Big5 text (請設定關卡資料).
    EXPECT_EQ(MessageBoxA(nullptr, "Could not read file x.stg!", "Tools", MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "\xBD\xD0\xB3\x5D\xA9\x77", "VelmoraII", MB_YESNOCANCEL | MB_ICONQUESTION),
              IDYES);
    QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "Save?", "Tools", MB_YESNOCANCEL), IDCANCEL);
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "\xBD\xD0\xB3\x5D\xA9\x77");
    EXPECT_EQ(shown[0].caption, "Tools");
    EXPECT_NE(testsupport::TempFolder::Read("Error.lst").find("Could not read file x.stg!"),
              std::string::npos);
}

// A box's line in the error list is there whole or not at all: a disk that fills part-way through
// it leaves the list as it was, and the next box's line follows the earlier ones.
TEST(MessageBoxHeadless, ALogLineTheDiskCutsShortLeavesTheListAsItWas) {
    testsupport::TempFolder folder;
    const std::string earlier = "\r\nTools,earlier,1,0,0,0";
    testsupport::TempFolder::Write("Error.lst", earlier);
    {
        testsupport::FileSizeLimit full(earlier.size() + 5);
        MessageBoxA(nullptr, "Could not read file x.stg!", "Tools", MB_OK);
    }
    EXPECT_EQ(testsupport::TempFolder::Read("Error.lst"), earlier);
    MessageBoxA(nullptr, "Could not read file y.stg!", "Tools", MB_OK);
    EXPECT_EQ(testsupport::TempFolder::Read("Error.lst"), earlier + "\nTools: Could not read file y.stg!");
    TakeShownMessageBoxes();
}
