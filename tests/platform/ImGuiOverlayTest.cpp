#include "platform/CommonDialogs.h"
#include "platform/Dialog.h"
#include "platform/ImGuiBackend.h"
#include "platform/ImGuiUi.h"
#include "platform/InputScript.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Present.h"
#include "platform/ScriptMarks.h"
#include "platform/Window.h"
#include "support/TempFolder.h"
#include "tests/support/seams/DialogSeams.h"
#include "tests/support/seams/ImGuiSeams.h"
#include "tests/support/seams/MessageQueueSeams.h"
#include "tests/support/seams/PresentSeams.h"
#include "tests/support/seams/WindowSeams.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kDialog = 7101;
constexpr int kEdit = 1001, kOk = 1, kCancel = 2, kRadio = 1002;
constexpr uint16_t kGamePicture = 0x8410; // mid grey, in 5-6-5: neither the dialogs' face nor their text

struct Heard {
    UINT message;
    WPARAM wParam;
    std::string text; // the edit's text when EN_UPDATE came
};
std::vector<Heard> dialogHeard;
std::vector<UINT> mainHeard;
std::vector<uint32_t> mainCommands;

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    mainHeard.push_back(message);
    if (message == WM_COMMAND) mainCommands.push_back(uint32_t(wParam & 0xFFFF));
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    Heard h{message, wParam, {}};
    if (message == WM_COMMAND && (wParam >> 16) == EN_UPDATE) {
        char text[256] = {};
        GetDlgItemTextA(dialog, int(wParam & 0xFFFF), text, sizeof text);
        h.text = text;
    }
    dialogHeard.push_back(h);
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kOk && (wParam >> 16) == BN_CLICKED)
        EndDialog(dialog, kOk);
    return message == WM_INITDIALOG ? 1 : 0;
}

DialogTemplate TestTemplate() {
    DialogTemplate t;
    t.caption = "\xAB\xB0\xA5\xAB CITYCAP"; // 城市
    t.font = "\xB2\xD3\xA9\xFA\xC5\xE9";    // 細明體
    t.pointSize = 9;
    t.width = 180;
    t.height = 90;
    t.verticalScroll = true;
    t.controls = {
        {ControlKind::Static, -1, "\xAA\xF7 Gold", 8, 10, 40, 10}, // 金
        {ControlKind::Edit, kEdit, "", 50, 8, 80, 14},
        {ControlKind::Radio, kRadio, "\xA4\xC1 Split", 8, 30, 60, 12},         // 分
        {ControlKind::DefaultButton, kOk, "\xBD\x54\xA9\x77", 30, 64, 50, 16}, // 確定
        {ControlKind::Button, kCancel, "\xA8\xFA\xAE\xF8", 100, 64, 50, 16},   // 取消
    };
    return t;
}

bool Dark(const SDL_Color& c) {
    return int(c.r) + int(c.g) + int(c.b) < 3 * 90;
}

SDL_Event MouseEvent(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = int(x);
        e.motion.y = int(y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(x);
        e.button.y = int(y);
    }
    return e;
}

SDL_Event TextEvent(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return e;
}

class ImGuiOverlay : public ::testing::Test {
protected:
    // The picker's request for a stage name, answered into `file`.
    template <size_t N>
    OPENFILENAMEA StagePicker(char (&file)[N], const char* filter = "Stage\0*.stg\0") const {
        OPENFILENAMEA ofn;
        ofn.owner = main_;
        ofn.filter = filter;
        ofn.filterIndex = 1;
        ofn.file = file;
        ofn.maxFile = N;
        return ofn;
    }
    void SetUp() override {
        if (const char* h = std::getenv("KARDOL_HEADLESS")) headless_ = h;
        unsetenv("KARDOL_HEADLESS");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        ResetMessageQueue();
        ResetWindowsForTest();
        ResetDialogsForTest();
        ResetPresenterForTest();
        dialogHeard.clear();
        mainHeard.clear();
        mainCommands.clear();
        if (GetPresenter().IsHeadless()) GTEST_SKIP() << "SDL has no video driver here";
        WNDCLASSA wc;
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "KardolImGuiTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
        main_ = CreateWindowExA(0, "KardolImGuiTest", "editor", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main_, nullptr);
        ASSERT_NE(SdlWindowOf(main_), nullptr);
        ShowWindow(main_, SW_SHOW);
        // As the editor's start-up sets its display: a window the picture's size.
        GetPresenter().SetFullScreen(false, kWidth, kHeight);
        picture_.assign(size_t(kWidth) * kHeight, kGamePicture);
        RegisterDialogTemplate(kDialog, TestTemplate());
        Frames(1);
        Dispatch();
        mainHeard.clear();
    }
    void TearDown() override {
        ResetDialogsForTest();
        ResetWindowsForTest();
        ResetMessageQueue();
        ResetPresenterForTest();
        if (!headless_.empty()) setenv("KARDOL_HEADLESS", headless_.c_str(), 1);
    }

    // The game presents its picture; the pump takes the window's events and runs what they did.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            PumpWindowEvents();
            GetPresenter().Present(picture_.data(), kWidth, kHeight, kWidth * 2, 565);
            PumpWindowEvents();
        }
    }
    void Dispatch() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }
    SDL_Color Pixel(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(static_cast<SDL_Window*>(SdlWindowOf(main_)));
        SDL_Color c{0, 0, 0, 255};
        if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return c;
        SDL_LockSurface(s);
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        uint32_t v = 0;
        std::memcpy(&v, row + size_t(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
        SDL_UnlockSurface(s);
        SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
        return c;
    }
    int DarkPixelsIn(float x0, float y0, float x1, float y1) {
        int n = 0;
        for (int y = int(y0); y < int(y1); ++y)
            for (int x = int(x0); x < int(x1); ++x)
                n += Dark(Pixel(x, y)) ? 1 : 0;
        return n;
    }
    bool ShowsGamePicture(int x, int y) {
        const SDL_Color c = Pixel(x, y);
        SDL_Color want;
        want.r = uint8_t(((kGamePicture >> 11) & 31) * 255 / 31);
        want.g = uint8_t(((kGamePicture >> 5) & 63) * 255 / 63);
        want.b = uint8_t((kGamePicture & 31) * 255 / 31);
        return std::abs(c.r - want.r) < 9 && std::abs(c.g - want.g) < 5 && std::abs(c.b - want.b) < 9;
    }
    // KARDOL_IMGUI_DUMP_DIR=folder keeps the window's picture as folder/<name>.bmp, to look at.
    void DumpIfAsked(const char* name) {
        const char* dir = std::getenv("KARDOL_IMGUI_DUMP_DIR");
        if (!dir) return;
        const std::string path = std::string(dir) + "/" + name + ".bmp";
        SDL_SaveBMP(SDL_GetWindowSurface(static_cast<SDL_Window*>(SdlWindowOf(main_))), path.c_str());
    }
    // KARDOL_IMGUI_HOLD_MS keeps the window up and drawn that long, for a screenshot of a real
    // display.
    void HoldIfAsked() {
        const char* hold = std::getenv("KARDOL_IMGUI_HOLD_MS");
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(hold ? std::atoi(hold) : 0);
        while (std::chrono::steady_clock::now() < until) {
            GetPresenter().Present(picture_.data(), kWidth, kHeight, kWidth * 2, 565);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    HWND OpenDialog() {
        HWND d = CreateDialogParamA(kDialog, main_, DialogProc, 0);
        EXPECT_NE(d, nullptr);
        ShowWindow(d, SW_SHOW);
        Frames(2);
        return d;
    }
    // A control's rectangle in the window, where the template puts it.
    SDL_FRect ControlRect(HWND dialog, int x, int y, int w, int h) {
        ImGuiDialogPlacement p;
        EXPECT_TRUE(ImGuiDialogPlace(dialog, &p));
        return SDL_FRect{p.x + float(x) * p.unitX, p.y + float(y) * p.unitY, float(w) * p.unitX,
                         float(h) * p.unitY};
    }
    void Push(Uint32 type, int x, int y) {
        SDL_Event e = MouseEvent(type, float(x), float(y));
        SDL_PushEvent(&e);
    }
    void Click(float x, float y) {
        Push(SDL_MOUSEMOTION, int(x), int(y));
        Push(SDL_MOUSEBUTTONDOWN, int(x), int(y));
        Push(SDL_MOUSEBUTTONUP, int(x), int(y));
    }
    void Type(const char* utf8) {
        SDL_Event e = TextEvent(utf8);
        SDL_PushEvent(&e);
    }
    bool DialogHeardCommand(int id, UINT code) {
        for (const Heard& h : dialogHeard)
            if (h.message == WM_COMMAND && int(h.wParam & 0xFFFF) == id && (h.wParam >> 16) == code)
                return true;
        return false;
    }

    std::string headless_;
    HWND main_ = nullptr;
    std::vector<uint16_t> picture_;
};

} // namespace

TEST_F(ImGuiOverlay, GameScreensWithoutMenuOrDialogAreLeftUntouched) {
    Frames(2);
    for (auto [x, y] : {std::pair{2, 2}, {320, 10}, {320, 240}, {630, 470}})
        EXPECT_TRUE(ShowsGamePicture(x, y)) << x << "," << y;
    // Every click is the game's.
    Click(320, 8);
    Frames(3);
    Dispatch();
    EXPECT_NE(std::count(mainHeard.begin(), mainHeard.end(), WM_LBUTTONDOWN), 0);
}

TEST_F(ImGuiOverlay, DialogShowsItsCaptionAndEditTextWhereTheTemplatePutsThem) {
    HWND d = OpenDialog();
    const SDL_FRect edit = ControlRect(d, 50, 8, 80, 14);
    // The edit field is empty: its inside has no text pixels.
    EXPECT_LT(DarkPixelsIn(edit.x + 3, edit.y + 3, edit.x + edit.w - 3, edit.y + edit.h - 3), 3);
    SetDlgItemTextA(d, kEdit, "8888 \xAA\xF7"); // 金
    Frames(2);
    DumpIfAsked("dialog");
    const int inEdit = DarkPixelsIn(edit.x + 3, edit.y + 2, edit.x + edit.w - 3, edit.y + edit.h - 2);
    EXPECT_GT(inEdit, 40) << "the edit's text is drawn inside its template rectangle";
    // Right of the field, inside the dialog, no such text.
    EXPECT_LT(DarkPixelsIn(edit.x + edit.w + 4, edit.y + 2, edit.x + edit.w + 30, edit.y + edit.h - 2), 3);

    // The caption sits in the title bar right above the client area.
    ImGuiDialogPlacement p;
    ASSERT_TRUE(ImGuiDialogPlace(d, &p));
    EXPECT_GT(DarkPixelsIn(p.x + 2, p.y - 15, p.x + 120, p.y - 1), 40);
    // One dialog unit is 1.5 pixels for the 9-point face, both ways.
    EXPECT_FLOAT_EQ(p.unitX, 1.5f);
    EXPECT_FLOAT_EQ(p.unitY, 1.5f);
    // The dialog is over the picture, the rest of the picture is the game's.
    EXPECT_FALSE(ShowsGamePicture(int(edit.x + edit.w + 10), int(edit.y + 2)));
    EXPECT_TRUE(ShowsGamePicture(3, kHeight - 3));
    EXPECT_TRUE(ShowsGamePicture(kWidth - 3, kHeight - 3));
}

TEST_F(ImGuiOverlay, ClicksReachTheDialogAsCommandsOrTheGameOutsideIt) {
    HWND d = OpenDialog();
    struct Case {
        const char* what;
        int x, y, w, h; // template rectangle of the place clicked (w 0: outside the dialog)
        int command;    // what the dialog hears, 0: nothing
        bool gameHears;
    } cases[] = {
        {"button", 100, 64, 50, 16, kCancel, false},
        {"radio button", 8, 30, 60, 12, kRadio, false},
        {"default button", 30, 64, 50, 16, kOk, false}, // ends the dialog: last
        {"beside the dialog", 0, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogHeard.clear();
        mainHeard.clear();
        float x = 10, y = kHeight - 10;
        if (c.w) {
            const SDL_FRect r = ControlRect(d, c.x, c.y, c.w, c.h);
            x = r.x + std::min(r.w / 2, 10.0f);
            y = r.y + r.h / 2;
        }
        Click(x, y);
        Frames(4);
        Dispatch();
        if (c.command)
            EXPECT_TRUE(DialogHeardCommand(c.command, BN_CLICKED));
        else
            EXPECT_TRUE(dialogHeard.empty());
        EXPECT_EQ(std::count(mainHeard.begin(), mainHeard.end(), WM_LBUTTONDOWN) != 0, c.gameHears);
    }
    EXPECT_EQ(IsDlgButtonChecked(d, kRadio), 1u);
}

// A table row's radio, narrower than its caption, beside the row's two buttons as the editor's
// tables place them: a click at any point of a button, its left edge too, is the button's.
TEST_F(ImGuiOverlay, ANarrowRadioLeavesTheButtonsBesideItTheirClicks) {
    constexpr int kRowDialog = kDialog + 1, kChild = 1003, kGuest = 1004;
    DialogTemplate t = TestTemplate();
    t.pointSize = 10;
    t.controls = {
        {ControlKind::Radio, kRadio, "Radio2", 2, 30, 10, 12},
        {ControlKind::Button, kChild, "\xB3\x73", 14, 30, 14, 12}, // 連
        {ControlKind::Button, kGuest, "\xAB\xC8", 30, 30, 14, 12}, // 客
        {ControlKind::Button, kCancel, "\xA8\xFA\xAE\xF8", 100, 64, 50, 16},
    };
    RegisterDialogTemplate(kRowDialog, t);
    HWND d = CreateDialogParamA(kRowDialog, main_, DialogProc, 0);
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    Frames(2);
    struct Case {
        const char* what;
        int x, command;
    } cases[] = {
        {"the left edge of 連", 14, kChild}, {"the left edge of 客", 30, kGuest}, {"the radio", 2, kRadio}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogHeard.clear();
        const SDL_FRect r = ControlRect(d, c.x, 30, 10, 12);
        Click(r.x + 2, r.y + r.h / 2);
        Frames(4);
        Dispatch();
        EXPECT_TRUE(DialogHeardCommand(c.command, BN_CLICKED));
        for (int other : {kRadio, kChild, kGuest})
            if (other != c.command) EXPECT_FALSE(DialogHeardCommand(other, BN_CLICKED)) << other;
    }
    DestroyWindow(d);
}

// The dialog's scroll bars answer as Win32's do: an arrow is a line, a press in the trough beside
// the thumb a page towards the press, and the thumb dragged to the bar's end tracks there and gives
// that position when let go. The thumb stands in the middle of each bar's range.
TEST_F(ImGuiOverlay, AScrollBarPagesOnATroughClickAndTracksItsDraggedThumb) {
    constexpr int kBarDialog = kDialog + 2;
    DialogTemplate t = TestTemplate();
    t.horizontalScroll = true;
    RegisterDialogTemplate(kBarDialog, t);
    HWND d = CreateDialogParamA(kBarDialog, main_, DialogProc, 0);
    ASSERT_NE(d, nullptr);
    for (int bar : {SB_HORZ, SB_VERT}) {
        SetScrollRange(d, bar, 0, 20, 1);
        SetScrollPos(d, bar, 10, 1);
    }
    ShowWindow(d, SW_SHOW);
    Frames(2);
    ImGuiDialogPlacement p;
    ASSERT_TRUE(ImGuiDialogPlace(d, &p));
    // The client area is 180 x 90 units; each bar is 16 pixels across, an arrow at each end, the
    // thumb as long as the bar is wide.
    const float right = p.x + 180 * p.unitX, bottom = p.y + 90 * p.unitY, bar = 16;
    const float hMiddle = (p.x + bar + right - bar) / 2;
    struct Scrolled {
        UINT message;
        int code;
        int position;
    };
    const auto heard = [] {
        std::vector<Scrolled> out;
        for (const Heard& h : dialogHeard)
            if (h.message == WM_HSCROLL || h.message == WM_VSCROLL)
                out.push_back({h.message, int(h.wParam & 0xFFFF), int(h.wParam >> 16)});
        return out;
    };
    struct Case {
        const char* what;
        float x, y;
        UINT message;
        int code;
    } cases[] = {
        {"left arrow", p.x + bar / 2, bottom + bar / 2, WM_HSCROLL, SB_LINEUP},
        {"trough left of the thumb", p.x + bar + 12, bottom + bar / 2, WM_HSCROLL, SB_PAGEUP},
        {"trough right of the thumb", right - bar - 12, bottom + bar / 2, WM_HSCROLL, SB_PAGEDOWN},
        {"right arrow", right - bar / 2, bottom + bar / 2, WM_HSCROLL, SB_LINEDOWN},
        {"trough above the thumb", right + bar / 2, p.y + bar + 10, WM_VSCROLL, SB_PAGEUP},
        {"trough below the thumb", right + bar / 2, bottom - bar - 10, WM_VSCROLL, SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogHeard.clear();
        Click(c.x, c.y);
        Frames(4);
        Dispatch();
        const auto got = heard();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].message, c.message);
        EXPECT_EQ(got[0].code, c.code);
        for (const Scrolled& s : got)
            EXPECT_TRUE(s.code == c.code || s.code == SB_ENDSCROLL) << s.code;
    }

    // The horizontal thumb taken in its middle and dragged past the bar's right end.
    dialogHeard.clear();
    Push(SDL_MOUSEMOTION, int(hMiddle), int(bottom + bar / 2));
    Push(SDL_MOUSEBUTTONDOWN, int(hMiddle), int(bottom + bar / 2));
    Frames(2);
    Push(SDL_MOUSEMOTION, int(right + 40), int(bottom + bar / 2));
    Frames(2);
    Push(SDL_MOUSEBUTTONUP, int(right + 40), int(bottom + bar / 2));
    Frames(4);
    Dispatch();
    const auto dragged = heard();
    ASSERT_GE(dragged.size(), 3u);
    EXPECT_EQ(dragged[0].code, SB_THUMBTRACK);
    EXPECT_EQ(dragged[dragged.size() - 3].position, 20) << "tracked to the end";
    EXPECT_EQ(dragged[dragged.size() - 2].code, SB_THUMBPOSITION);
    EXPECT_EQ(dragged[dragged.size() - 2].position, 20);
    EXPECT_EQ(dragged.back().code, SB_ENDSCROLL);
    for (const Scrolled& s : dragged)
        EXPECT_EQ(s.message, WM_HSCROLL);
    DestroyWindow(d);
}

TEST_F(ImGuiOverlay, TypedTextReachesTheDialogAsBig5) {
    // A person's keyboard through SDL, and the scripted input of KARDOL_INPUT, go the same way.
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted" : "typed");
        dialogHeard.clear();
        mainHeard.clear();
        HWND d = OpenDialog();
        const SDL_FRect edit = ControlRect(d, 50, 8, 80, 14);
        const int x = int(edit.x + 10), y = int(edit.y + edit.h / 2);
        if (scripted) {
            const std::string script = "1:click " + std::to_string(x) + "," + std::to_string(y) +
                                       ";2:text \xE7\x94\xB2\xE4\xB9\x99" + "7";
            const std::vector<InputStep> steps =
                ReadInputScript(script.c_str()).value_or(std::vector<InputStep>{});
            ASSERT_EQ(steps.size(), 2u);
            for (const InputStep& step : steps) {
                RunInputStep(main_, step);
                Frames(3);
            }
        } else {
            Click(float(x), float(y));
            Frames(3);
            Type("\xE7\x94\xB2"); // 甲
            Type("\xE4\xB9\x99"); // 乙
            Type("7");
        }
        Frames(5);
        Dispatch();
        std::vector<std::string> updates;
        for (const Heard& h : dialogHeard)
            if (h.message == WM_COMMAND && (h.wParam >> 16) == EN_UPDATE && int(h.wParam & 0xFFFF) == kEdit)
                updates.push_back(h.text);
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(updates.back(), "\xA5\xD2\xA4\x41"
                                  "7");
        char text[64] = {};
        GetDlgItemTextA(d, kEdit, text, sizeof text);
        EXPECT_STREQ(text, "\xA5\xD2\xA4\x41"
                           "7");
        // Typing went to the field, not to the game.
        EXPECT_EQ(std::count(mainHeard.begin(), mainHeard.end(), WM_CHAR), 0);
        EXPECT_EQ(std::count(mainHeard.begin(), mainHeard.end(), WM_LBUTTONDOWN), 0);
        DestroyWindow(d);
        Frames(1);
    }
}

TEST_F(ImGuiOverlay, ChoosingAMenuItemSendsItsCommandToTheWindow) {
    HMENU tools = CreatePopupMenu();
    AppendMenuA(tools, MF_STRING, 40001, "\xB6\x7D\xB1\xD2"); // 開啟
    AppendMenuA(tools, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(tools, MF_STRING, 40002, "\xC0\x78\xA6\x73"); // 儲存
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(tools), "Tools");
    ASSERT_TRUE(SetMenu(main_, bar));
    Frames(2);
    // The bar is drawn over the top of the picture, the rest is the game's.
    EXPECT_GT(DarkPixelsIn(0, 0, 60, 18), 20);
    EXPECT_TRUE(ShowsGamePicture(320, 240));
    // A dialog open beside the menu hears nothing of it.
    HWND d = OpenDialog();
    dialogHeard.clear();
    Click(15, 8);
    Frames(3);
    EXPECT_FALSE(ShowsGamePicture(15, 30)) << "the pop-up is open";
    DumpIfAsked("menu");
    HoldIfAsked();
    // The second item is the pop-up's last: just above its bottom edge.
    int bottom = 20;
    while (bottom < 200 && !ShowsGamePicture(20, bottom))
        ++bottom;
    Click(20, float(bottom - 10));
    Frames(4);
    Dispatch();
    EXPECT_EQ(mainCommands, std::vector<uint32_t>{40002});
    EXPECT_TRUE(dialogHeard.empty());
    EXPECT_TRUE(ImGuiDialogPlace(d, nullptr));
    EXPECT_EQ(std::count(mainHeard.begin(), mainHeard.end(), WM_LBUTTONDOWN), 0);
}

// The menu bar takes its rows from the window, which keeps the picture's size (a 1024 x 768
// editor fits a desktop of that size): the picture stands under the bar pixel for pixel, its top
// row just below the bar, and only its last rows are left out.
TEST_F(ImGuiOverlay, AMenuBarKeepsTheWindowsSizeAndThePictureUnderItUnscaled) {
    constexpr uint16_t kRed = 0xF800;
    for (int x = 0; x < kWidth; ++x) {
        picture_[size_t(x)] = kRed;
        picture_[size_t(x) + size_t(kWidth) * 10] = kRed;
    }
    HMENU tools = CreatePopupMenu();
    AppendMenuA(tools, MF_STRING, 40001, "\xB6\x7D\xB1\xD2"); // 開啟
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(tools), "Tools");
    ASSERT_TRUE(SetMenu(main_, bar));
    Frames(3);
    const int top = MenuBarHeight();
    ASSERT_GT(top, 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(SdlWindowOf(main_)), &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    const auto red = [&](int x, int y) {
        const SDL_Color c = Pixel(x, y);
        return c.r > 200 && c.g < 40 && c.b < 40;
    };
    // The picture's rows 0 and 10 at the window's rows top and top + 10, the rows between grey.
    for (int x : {kWidth / 4, kWidth / 2, kWidth - 1}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(red(x, top));
        EXPECT_TRUE(red(x, top + 10));
        EXPECT_FALSE(red(x, top + 1));
        EXPECT_FALSE(red(x, top + 9));
        EXPECT_TRUE(ShowsGamePicture(x, top + 5));
        EXPECT_TRUE(ShowsGamePicture(x, kHeight - 1));
    }
}

TEST_F(ImGuiOverlay, EscPutsAnOpenMenuAwayAndIsNotTheGames) {
    HMENU tools = CreatePopupMenu();
    AppendMenuA(tools, MF_STRING, 40001, "\xB6\x7D\xB1\xD2"); // 開啟
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(tools), "Tools");
    ASSERT_TRUE(SetMenu(main_, bar));
    Frames(2);
    Click(15, 8);
    Frames(3);
    ASSERT_FALSE(ShowsGamePicture(15, 30)) << "the pop-up is open";
    Dispatch();
    mainHeard.clear();
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e = KeyEvent(type, SDL_SCANCODE_ESCAPE);
        SDL_PushEvent(&e);
    }
    Frames(4);
    Dispatch();
    EXPECT_TRUE(ShowsGamePicture(15, 30)) << "the pop-up is closed";
    EXPECT_EQ(std::count(mainHeard.begin(), mainHeard.end(), WM_KEYDOWN), 0);
    EXPECT_TRUE(mainCommands.empty());
    // With the menu put away, Esc is the game's again.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e = KeyEvent(type, SDL_SCANCODE_ESCAPE);
        SDL_PushEvent(&e);
    }
    Frames(2);
    Dispatch();
    EXPECT_EQ(std::count(mainHeard.begin(), mainHeard.end(), WM_KEYDOWN), 1);
}

namespace {

// Input that comes while a modal loop runs: a person's, pushed from another thread after a while.
// A person at the keys: waits until the modal loop shows its window and has drawn for a while, and
// before typing until a field holds the keyboard (on a busy machine the first frames come late, and
// text typed before the field takes the focus is lost), then gives the events. A loop still running
// long after is left with Escape, so that the test fails instead of hanging.
// A hasty person gives every event at once the moment the loop's window shows.
class LaterInput {
public:
    enum Pace { Patient, Hasty };
    explicit LaterInput(std::vector<SDL_Event> events, Pace pace = Patient)
        : thread_([this, pace, events = std::move(events)] {
              using namespace std::chrono_literals;
              for (int i = 0; i < 1000 && !platform::imgui_ui::ModalShowing(); ++i)
                  std::this_thread::sleep_for(pace == Hasty ? 1ms : 10ms);
              const bool types = std::any_of(events.begin(), events.end(),
                                             [](const SDL_Event& e) { return e.type == SDL_TEXTINPUT; });
              for (int i = 0; pace == Patient && types && i < 1000 && platform::ScriptMark("typing") != 1;
                   ++i)
                  std::this_thread::sleep_for(10ms);
              if (pace == Patient) std::this_thread::sleep_for(300ms);
              for (SDL_Event e : events) {
                  SDL_PushEvent(&e);
                  if (pace == Patient) std::this_thread::sleep_for(40ms);
              }
              for (int i = 0; i < 3000 && !over_; ++i)
                  std::this_thread::sleep_for(10ms);
              if (over_) return;
              pressedEscape_ = true;
              for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                  SDL_Event e = KeyEvent(type, SDL_SCANCODE_ESCAPE);
                  SDL_PushEvent(&e);
              }
          }) {}
    ~LaterInput() {
        over_ = true;
        thread_.join();
    }
    // Whether the person gave up waiting and pressed Escape to end what the events did not.
    bool PressedEscape() const { return pressedEscape_; }

private:
    std::atomic<bool> over_{false};
    std::atomic<bool> pressedEscape_{false};
    std::thread thread_;
};

} // namespace

TEST_F(ImGuiOverlay, AModalDialogRunsItsOwnLoopUntilItsButtonIsClicked) {
    // The modal dialog opens where the same template's modeless one did.
    HWND shown = OpenDialog();
    const SDL_FRect ok = ControlRect(shown, 30, 64, 50, 16);
    DestroyWindow(shown);
    Frames(1);
    RegisterDialogTemplate("IDD_IMGUI_TEST", TestTemplate());
    dialogHeard.clear();
    const float x = ok.x + ok.w / 2, y = ok.y + ok.h / 2;
    intptr_t result = 0;
    {
        LaterInput person({MouseEvent(SDL_MOUSEMOTION, x, y), MouseEvent(SDL_MOUSEBUTTONDOWN, x, y),
                           MouseEvent(SDL_MOUSEBUTTONUP, x, y)});
        result = DialogBoxParamA("IDD_IMGUI_TEST", main_, DialogProc, 0);
    }
    EXPECT_EQ(result, kOk);
    EXPECT_TRUE(DialogHeardCommand(kOk, BN_CLICKED));
    Dispatch();
    // The window under a modal dialog hears nothing of it.
    EXPECT_EQ(std::count(mainHeard.begin(), mainHeard.end(), WM_LBUTTONDOWN), 0);
}

// The game reads and writes by names in its own folder (the working folder): the picker answers
// with that name, whether the person typed it or the picker's list made it whole, and takes no file
// outside the folder.
TEST_F(ImGuiOverlay, FilePickersAnswerWithTheGameFoldersNameOrNothingWhenLeft) {
    testsupport::TempFolder game; // entered: the game's folder
    testsupport::TempFolder elsewhere(testsupport::TempFolder::Stay);
    std::filesystem::create_directories(game.path() / "maps");
    std::ofstream(game.path() / "pick.stg") << "stage";
    std::ofstream(game.path() / "maps" / "deep.stg") << "stage";
    std::ofstream(game.path() / "other.map") << "map";
    std::ofstream(elsewhere.path() / "away.stg") << "stage";
    const std::string gameDir = game.path().string(), awayDir = elsewhere.path().string();
    struct Case {
        const char* what;
        bool save;
        std::string typed; // then Enter; empty: Escape only
        const char* initialDir;
        bool escapeAfter; // the picker stays after Enter: Escape then leaves it
        BOOL answer;
        std::string file, title;
    } cases[] = {
        {"open a file that is there", false, "pick.stg", nullptr, false, 1, "pick.stg", "pick.stg"},
        {"a whole path in the game folder", false, (game.path() / "maps" / "deep.stg").string(), nullptr,
         false, 1, "maps/deep.stg", "deep.stg"},
        {"the list's folder is the game's, given whole", false, "pick.stg", gameDir.c_str(), false, 1,
         "pick.stg", "pick.stg"},
        {"save takes the default extension", true, "new", nullptr, false, 1, "new.stg", "new.stg"},
        {"a file outside the game folder is not taken", false, "away.stg", awayDir.c_str(), true, 0, "", ""},
        {"nor is one saved there by its whole path", true, (elsewhere.path() / "made").string(), nullptr,
         true, 0, "", ""},
        {"escape leaves", false, "", nullptr, false, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char file[260] = {}, title[64] = {};
        OPENFILENAMEA ofn = StagePicker(file, "Stage\0*.stg\0All\0*.*\0");
        ofn.fileTitle = title;
        ofn.maxFileTitle = sizeof title;
        ofn.initialDir = c.initialDir;
        ofn.defaultExtension = "stg";
        std::vector<SDL_Event> typing;
        if (!c.typed.empty()) {
            // A long path comes in several text events, as typing it would.
            for (size_t at = 0; at < c.typed.size(); at += 16)
                typing.push_back(TextEvent(c.typed.substr(at, 16).c_str()));
            typing.push_back(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
            typing.push_back(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN));
        }
        if (c.typed.empty() || c.escapeAfter) {
            typing.push_back(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
            typing.push_back(KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
        }
        BOOL answer = 0;
        {
            LaterInput person(typing);
            answer = c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
        }
        EXPECT_EQ(answer, c.answer);
        if (c.answer) {
            EXPECT_EQ(std::string(file), c.file);
            EXPECT_EQ(std::string(title), c.title);
        }
        Frames(1);
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "made.stg"));
    Dispatch();
    EXPECT_EQ(std::count(mainHeard.begin(), mainHeard.end(), WM_CHAR), 0);
}

// The folders a set of files keeps beside itself while it is being replaced (its scratch and keep),
// and the editor's of earlier versions, are not listed while they stand; every other folder is,
// dot folders too, and a stage in one is listed there.
TEST_F(ImGuiOverlay, TheFilePickerListsNoScratchFolderOfASetBeingReplaced) {
    testsupport::TempFolder game;
    for (const char* folder : {"sub", ".mine", ".stage05.new-files", ".stage05.old-files", "~stageset",
                               "~stagekeep", "sub/.stage06.new-files", "stage05.old-files", ".new-files"})
        std::filesystem::create_directories(game.path() / folder);
    std::ofstream(game.path() / "stage05.stg") << "stage";
    std::ofstream(game.path() / "sub" / "stage06.stg") << "stage";
    const struct {
        const char* typed; // a folder entered first, or nothing
        std::vector<std::string> listed;
    } cases[] = {
        {"", {"../", ".mine/", ".new-files/", "stage05.old-files/", "sub/", "stage05.stg"}},
        {"sub", {"../", "stage06.stg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        char file[260] = {};
        OPENFILENAMEA ofn = StagePicker(file);
        std::vector<SDL_Event> input;
        if (*c.typed)
            input = {TextEvent(c.typed), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN),
                     KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN)};
        input.push_back(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
        input.push_back(KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
        {
            LaterInput person(input);
            EXPECT_EQ(GetOpenFileNameA(&ofn), 0);
        }
        // The last picture the picker drew, as Escape left it.
        EXPECT_EQ(ImGuiDrawnLines("##files"), c.listed);
        Frames(1);
    }
}

// A name typed the moment the picker shows, before its field has taken the keyboard, is not lost:
// the typing waits for the field.
TEST_F(ImGuiOverlay, ANameTypedAsThePickerShowsReachesItsField) {
    testsupport::TempFolder game;
    std::ofstream(game.path() / "pick.stg") << "stage";
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        char file[260] = {};
        OPENFILENAMEA ofn = StagePicker(file);
        BOOL answer = 0;
        {
            LaterInput person({TextEvent("pick.stg"), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN),
                               KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN)},
                              LaterInput::Hasty);
            answer = GetOpenFileNameA(&ofn);
        }
        EXPECT_EQ(answer, 1);
        EXPECT_STREQ(file, "pick.stg");
        Frames(1);
    }
}

// The game draws its own pointer only while the real one stands over its picture: over a dialog,
// or out of the window, a pointer of the game's would stay behind where it left.
TEST_F(ImGuiOverlay, ThePointerBelongsToThePictureOnlyOffTheDialogsAndInsideTheWindow) {
    HWND d = OpenDialog();
    const SDL_FRect edit = ControlRect(d, 50, 8, 80, 14);
    EXPECT_TRUE(PointerOverPicture());
    struct Step {
        const char* what;
        SDL_Event event;
        bool overPicture;
    };
    SDL_Event leave{}, enter{};
    leave.type = enter.type = SDL_WINDOWEVENT;
    leave.window.windowID = enter.window.windowID =
        SDL_GetWindowID(static_cast<SDL_Window*>(SdlWindowOf(main_)));
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    enter.window.event = SDL_WINDOWEVENT_ENTER;
    const Step steps[] = {
        {"onto the dialog", MouseEvent(SDL_MOUSEMOTION, edit.x + 4, edit.y + 4), false},
        {"back onto the picture", MouseEvent(SDL_MOUSEMOTION, 4, kHeight - 4), true},
        {"out of the window", leave, false},
        {"in again", enter, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SDL_Event e = s.event;
        SDL_PushEvent(&e);
        Frames(1);
        EXPECT_EQ(PointerOverPicture(), s.overPicture);
    }
    DestroyWindow(d);
}

// Closing the window while a modal box is up ends the box, as its own close box would, and the
// close then reaches the window.
TEST_F(ImGuiOverlay, ClosingTheWindowEndsAModalBoxFirst) {
    RegisterDialogTemplate("IDD_IMGUI_TEST", TestTemplate());
    Frames(1);
    // On a display nobody sees, a message box shows only when a script is there to answer it:
    // this test is that script.
    const char* script = std::getenv("KARDOL_INPUT");
    const std::string scriptBefore = script ? script : "";
    setenv("KARDOL_INPUT", "answered by the test", 1);
    struct Case {
        const char* what;
        std::function<intptr_t()> run;
        intptr_t answer;
    };
    char file[260] = {};
    OPENFILENAMEA ofn = StagePicker(file);
    const Case cases[] = {
        {"a message box",
         [] {
             return intptr_t(
                 MessageBoxA(nullptr, "\xBD\xD0\xB3\x5D\xA9\x77", "VelmoraII", MB_YESNO | MB_ICONQUESTION));
         },
         IDNO},
        {"a file picker", [&] { return intptr_t(GetOpenFileNameA(&ofn)); }, 0},
        {"a modal dialog", [&] { return DialogBoxParamA("IDD_IMGUI_TEST", main_, DialogProc, 0); }, kCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        intptr_t answer = -5;
        {
            LaterInput person({quit});
            answer = c.run();
            // The close ended it, not the helper's Escape.
            EXPECT_FALSE(person.PressedEscape());
        }
        EXPECT_EQ(answer, c.answer);
        MSG waiting;
        ASSERT_TRUE(PeekMessage(&waiting, main_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    }
    if (script)
        setenv("KARDOL_INPUT", scriptBefore.c_str(), 1);
    else
        unsetenv("KARDOL_INPUT");
    // The last close goes on to the window, which goes.
    PostMessage(main_, WM_CLOSE, 0, 0);
    Dispatch();
    EXPECT_EQ(std::count(mainHeard.begin(), mainHeard.end(), WM_CLOSE), 1);
    EXPECT_FALSE(IsWindow(main_));
}

// Dialogs opened one after another step down and to the right, but each stays whole in the
// window: its scroll bar and close box never leave it.
TEST_F(ImGuiOverlay, ManyDialogsStepAsideYetEachStaysInsideTheWindow) {
    std::vector<HWND> dialogs;
    for (int i = 0; i < 10; ++i)
        dialogs.push_back(OpenDialog());
    Frames(2);
    const float scrollBar = 16;
    float lastX = -1;
    for (HWND d : dialogs) {
        ImGuiDialogPlacement p;
        ASSERT_TRUE(ImGuiDialogPlace(d, &p));
        EXPECT_GE(p.x, lastX);
        lastX = p.x;
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x + 180 * p.unitX + scrollBar, float(kWidth));
        EXPECT_LE(p.y + 90 * p.unitY, float(kHeight));
    }
    EXPECT_GT(lastX, 0);
    for (HWND d : dialogs)
        DestroyWindow(d);
}

// A modal dialog that ends on either of its buttons.
static LRESULT EndingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = DialogProc(dialog, message, wParam, lParam);
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kCancel) EndDialog(dialog, kCancel);
    return r;
}

// A modal dialog's keyboard is the desktop's: Esc cancels it, Enter presses its default button.
TEST_F(ImGuiOverlay, EscCancelsAModalDialogAndEnterPressesItsDefaultButton) {
    RegisterDialogTemplate("IDD_IMGUI_TEST", TestTemplate());
    Frames(1);
    const struct {
        SDL_Scancode key;
        intptr_t result;
    } cases[] = {{SDL_SCANCODE_ESCAPE, kCancel}, {SDL_SCANCODE_RETURN, kOk}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        dialogHeard.clear();
        intptr_t result = 0;
        {
            LaterInput person({KeyEvent(SDL_KEYDOWN, c.key), KeyEvent(SDL_KEYUP, c.key)});
            result = DialogBoxParamA("IDD_IMGUI_TEST", main_, EndingProc, 0);
            EXPECT_FALSE(person.PressedEscape());
        }
        EXPECT_TRUE(DialogHeardCommand(int(c.result), BN_CLICKED));
        EXPECT_EQ(result, c.result);
        Frames(1);
    }
}
