/*
 * Provides a shared fixture for dialog tests: one dialog template registered under both a number
 * and a name, a dialog procedure that records every call into a global list and acts on button
 * clicks, and a window procedure that records what reaches a plain top-level window. Reset runs
 * before and after each test. It clears the platform's dialog, file-dialog, window and
 * message-queue state, drops both backends, empties the records and registers the template again,
 * so nothing carries over between tests. Tests then read the outcome from seen, windowSeen,
 * goldAtOk and innerResult.
 */
#pragma once

#include "platform/CommonDialogs.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "tests/support/seams/DialogSeams.h"
#include "tests/support/seams/FileDialogSeams.h"
#include "tests/support/seams/MessageQueueSeams.h"
#include "tests/support/seams/WindowSeams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A small dialog of our own: two edits, two radio groups split by a group box, OK as the default
// button, Cancel, and a button whose procedure destroys its own dialog.
namespace dialog_fixture {

using namespace platform;

// Reset registers the same template under this number and under kFixtureName, so
// CreateDialogParamA by number and DialogBoxParamA by name both build one layout.
constexpr int kFixtureId = 700;
inline const char* const kFixtureName = "IDD_FIXTURE";
constexpr int kName = 101;
constexpr int kGold = 102;
constexpr int kLabel = 103;
constexpr int kFoot = 201, kHorse = 202, kBow = 203; // first group
constexpr int kNorth = 211, kSouth = 212;            // second group
// Cancel's id is also the value its click hands to EndDialog, and the tests expect that same value
// when a modal dialog ends without any EndDialog.
constexpr int kOk = 1, kCancel = 2;
constexpr int kSelfDestroy = 301;
constexpr int kOpenInner = 302;

inline DialogTemplate FixtureTemplate() {
    DialogTemplate t;
    t.caption = "\xab\xb0\xa6\xc0"; // Big5 "城市"
    t.width = 200;
    t.height = 120;
    t.verticalScroll = true;
    // Every control gets the same 40 by 12 box at the origin; only kind, id, text and order
    // differ. Order matters: tests index described controls by position (1 is kName, 2 is kGold),
    // and the Group entry between the two radio runs is what separates them into two groups.
    auto add = [&](ControlKind kind, int id, const char* text) {
        t.controls.push_back({kind, id, text, 0, 0, 40, 12});
    };
    add(ControlKind::Static, kLabel, "Gold");
    add(ControlKind::Edit, kName, "");
    add(ControlKind::Edit, kGold, "");
    add(ControlKind::Radio, kFoot, "Foot");
    add(ControlKind::Radio, kHorse, "Horse");
    add(ControlKind::Radio, kBow, "Bow");
    add(ControlKind::Group, -1, "Side");
    add(ControlKind::Radio, kNorth, "North");
    add(ControlKind::Radio, kSouth, "South");
    add(ControlKind::DefaultButton, kOk, "OK");
    add(ControlKind::Button, kCancel, "Cancel");
    add(ControlKind::Button, kSelfDestroy, "Close");
    add(ControlKind::Button, kOpenInner, "More");
    return t;
}

// One recorded call of a procedure: the handle it ran for and the message with both parameters as
// received.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Every FixtureProc call is appended in order, including calls made from inside other calls, so a
// nested dialog's messages interleave with its owner's.
inline std::vector<Seen> seen;
inline std::string goldAtOk; // what OK read back through GetDlgItemTextA
// What the nested DialogBoxParamA opened by the More button returned; stays 0 until that button
// runs.
inline intptr_t innerResult = 0;

// Copies the recorded calls with one message number, keeping their order, so a test can index the
// nth WM_COMMAND.
inline std::vector<Seen> SeenOf(UINT message) {
    std::vector<Seen> out;
    for (const Seen& s : seen)
        if (s.message == message) out.push_back(s);
    return out;
}

// OK ends a modal dialog with the gold typed in, Cancel with IDCANCEL; the destroy button frees the
// dialog from inside its own click; "More" opens a second modal dialog.
inline LRESULT FixtureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before any handling, so WM_DESTROY and messages this procedure ignores appear in
    // seen too.
    seen.push_back({dialog, message, wParam, lParam});
    if (message == WM_INITDIALOG) {
        // This sends an EN_UPDATE back into this procedure before WM_INITDIALOG returns, which is
        // why a fresh modeless dialog has two recorded calls.
        SetDlgItemTextA(dialog, kName, "Luoyang");
        return 1;
    }
    // The high word of wParam is the notification code and the low word the control id; anything
    // other than a button click, including EN_UPDATE, returns 0.
    if (message != WM_COMMAND || (wParam >> 16) != BN_CLICKED) return 0;
    switch (wParam & 0xFFFF) {
    case kOk: {
        char gold[16];
        // The text is cut to the 16-byte buffer. atoi turns "1250" into 1250, which becomes the
        // modal result; empty text gives 0.
        GetDlgItemTextA(dialog, kGold, gold, sizeof gold);
        goldAtOk = gold;
        EndDialog(dialog, std::atoi(gold));
        break;
    }
    case kCancel:
        EndDialog(dialog, kCancel);
        break;
    case kSelfDestroy:
        // Destroys the dialog while this procedure is still handling that dialog's own click.
        DestroyWindow(dialog);
        break;
    case kOpenInner:
        // Opens the same template modally again, owned by this dialog. The inner dialog runs to
        // its end inside this click, before the outer dialog continues.
        innerResult = DialogBoxParamA(kFixtureName, dialog, FixtureProc, 0);
        break;
    }
    return 1;
}

// A plain top-level window standing for the game's main window: what reaches its procedure.
inline std::vector<Seen> windowSeen;
inline LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    windowSeen.push_back({window, message, wParam, lParam});
    // Forwards to the default procedure after recording, so the window still behaves normally
    // while the tests count what reached it.
    return DefWindowProcA(window, message, wParam, lParam);
}

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetDialogsForTest();
        ResetFileDialogsForTest();
        ResetWindowsForTest();
        ResetMessageQueue();
        // With no backend, modal dialogs are driven by queued scripts rather than stepped.
        SetDialogBackend(nullptr);
        SetFileDialogBackend(nullptr);
        seen.clear();
        windowSeen.clear();
        goldAtOk.clear();
        innerResult = 0;
        RegisterDialogTemplate(kFixtureId, FixtureTemplate());
        RegisterDialogTemplate(kFixtureName, FixtureTemplate());
    }
    // Registers the class on every call and creates a 640 by 480 overlapped window whose messages
    // reach WindowProc. An optional menu is attached at creation.
    static HWND MakeWindow(HMENU menu = nullptr) {
        WNDCLASSA wc;
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = "KardolDialogTestWindow";
        RegisterClassA(&wc);
        return CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, menu,
                               nullptr, nullptr);
    }
    // Reads through a 256-byte buffer, so longer control text comes back cut.
    static std::string Text(HWND dialog, int id) {
        char buffer[256];
        GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    // Returns a pointer into views for the given handle, valid only while views is unchanged, or
    // null when the dialog is not described.
    static const DialogView* ViewOf(const std::vector<DialogView>& views, HWND dialog) {
        for (const DialogView& v : views)
            if (v.handle == dialog) return &v;
        return nullptr;
    }
};

} // namespace dialog_fixture
