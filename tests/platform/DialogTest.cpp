/*
 * Tests the platform dialog layer through the shared fixture. It covers modal dialogs driven by
 * queued scripts or by a stepping backend, control text, radio groups, scroll bars, the
 * description a backend draws from, and dialog lifetime. Each modal call takes one queued script,
 * which acts on the dialog through ClickDlgItem, TypeDlgItemText or IsDialogMessageA. The result
 * is whatever FixtureProc handed to EndDialog, or kCancel if the dialog was left open. Checks read
 * FixtureProc's record in seen and the platform's own state through DescribeDialogs and IsWindow.
 */
#include "DialogFixture.h"
#include "tests/support/seams/DialogSeams.h"

#include <functional>

using namespace platform;
using namespace dialog_fixture;

namespace {

using DialogModal = DialogFixture;
using DialogControls = DialogFixture;
using DialogLifetime = DialogFixture;

// One modal run: the scripts queued before the call, the result DialogBoxParamA should return, and
// the text OK should have read from the gold edit.
struct ModalCase {
    const char* name;
    std::vector<std::function<void(HWND)>> scripts; // none: nothing queued
    intptr_t result;
    std::string goldAtOk;
};

TEST_F(DialogModal, ScriptTypesAndClicksAndTheResultIsWhatTheProcedureEndedWith) {
    // For "typed gold, OK", the script types "1250" and clicks OK; FixtureProc reads "1250", atoi
    // gives 1250, and EndDialog makes that the result. The empty-queue case and the case that only
    // types both return kCancel because nothing ended the dialog.
    const std::vector<ModalCase> cases = {
        {"typed gold, OK",
         {[](HWND d) {
             TypeDlgItemText(d, kGold, "1250");
             ClickDlgItem(d, kOk);
         }},
         1250,
         "1250"},
        {"Cancel", {[](HWND d) { ClickDlgItem(d, kCancel); }}, kCancel, ""},
        {"nothing queued ends at once", {}, kCancel, ""},
        {"a script that never ends it", {[](HWND d) { TypeDlgItemText(d, kGold, "9"); }}, kCancel, ""},
        // Enter in the dialog presses the default button.
        {"Enter",
         {[](HWND d) {
             TypeDlgItemText(d, kGold, "77");
             MSG enter{d, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
             // IsDialogMessageA takes Enter and turns it into a click on the default button, so
             // the OK branch reads "77".
             EXPECT_TRUE(IsDialogMessageA(d, &enter));
         }},
         77,
         "77"},
    };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets first, so queued scripts, recorded calls and goldAtOk from the previous
        // case do not carry over.
        Reset();
        for (const auto& script : c.scripts)
            QueueModalDialogScript(script);
        // 4242 only marks the call: it must arrive as WM_INITDIALOG's lParam.
        const intptr_t result = DialogBoxParamA(kFixtureName, nullptr, FixtureProc, 4242);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(goldAtOk, c.goldAtOk);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().message, WM_INITDIALOG);
        EXPECT_EQ(seen.front().lParam, 4242);
        // The dialog is gone once the call returns, and was told so.
        EXPECT_EQ(seen.back().message, WM_DESTROY);
        // After the call returns, no dialog is described and the handle seen at WM_INITDIALOG is
        // no longer a window.
        EXPECT_TRUE(DescribeDialogs().empty());
        EXPECT_FALSE(IsWindow(seen.front().window));
    }
}

TEST_F(DialogModal, DialogShowsItsTemplateWhileUpAndUnknownResourcesAreRefused) {
    DialogView during;
    // The script runs while the modal dialog is up. It copies the description at that moment, then
    // closes the dialog with Cancel.
    QueueModalDialogScript([&](HWND d) {
        auto views = DescribeDialogs();
        ASSERT_EQ(views.size(), 1u);
        during = views[0];
        ClickDlgItem(d, kCancel);
    });
    EXPECT_EQ(DialogBoxParamA("#700", nullptr, FixtureProc, 0), kCancel)
        << "a numbered resource by its # name";
    EXPECT_TRUE(during.modal);
    EXPECT_TRUE(during.visible);
    EXPECT_EQ(during.caption, "\xab\xb0\xa6\xc0");
    ASSERT_NE(during.layout, nullptr);
    EXPECT_EQ(during.layout->controls.size(), FixtureTemplate().controls.size());
    ASSERT_GE(during.controls.size(), 2u);
    // Position 1 holds kName because the static label comes first in the template.
    EXPECT_EQ(during.controls[1].control.id, kName);
    EXPECT_EQ(during.controls[1].control.text, "Luoyang") << "text set in WM_INITDIALOG";

    seen.clear();
    // An unregistered name, an unregistered number, a bare #, a # followed by a non-digit, and an
    // empty name each return -1.
    for (const char* name : {"IDD_NONE", "#701", "#", "#7a0", ""})
        EXPECT_EQ(DialogBoxParamA(name, nullptr, FixtureProc, 0), -1) << name;
    // A null procedure is refused too. Since none of these calls creates a dialog, seen stays
    // empty.
    EXPECT_EQ(DialogBoxParamA(kFixtureName, nullptr, nullptr, 0), -1);
    EXPECT_EQ(CreateDialogParamA(999, nullptr, FixtureProc, 0), nullptr);
    EXPECT_TRUE(seen.empty());
}

TEST_F(DialogModal, NestedModalDialogsTakeTheQueuedScriptsInTurn) {
    // The outer script clicks More, and the second queued script runs the inner dialog to its end
    // inside that click (3 into innerResult). Only then does the outer script type "10" and press
    // OK, so the outer call returns 10.
    QueueModalDialogScript([](HWND d) {
        ClickDlgItem(d, kOpenInner);
        TypeDlgItemText(d, kGold, "10");
        ClickDlgItem(d, kOk);
    });
    QueueModalDialogScript([](HWND d) {
        TypeDlgItemText(d, kGold, "3");
        ClickDlgItem(d, kOk);
    });
    EXPECT_EQ(DialogBoxParamA(kFixtureName, nullptr, FixtureProc, 0), 10);
    EXPECT_EQ(innerResult, 3);
    EXPECT_TRUE(DescribeDialogs().empty());
}

// With a backend the loop steps until EndDialog; messages posted to the dialog arrive in between.
const DialogBackend* stepper = nullptr;
// Counts backend steps; StepThenOk acts only on the second, third and fourth.
int steps = 0;
HWND mainWindow = nullptr;
// Called once per step of the modal loop. Step 2 posts a message to the dialog, which must reach
// FixtureProc before the loop ends. Step 3 posts input and one user message to the owner. Step 4
// types 64 and clicks OK, ending the loop after exactly four steps.
void StepThenOk(HWND dialog) {
    ++steps;
    if (steps == 2) PostMessage(dialog, WM_USER + 9, 0, 0);
    if (steps == 3) {
        // What the window layer posts for the game's window while the person types in the dialog.
        PostMessage(mainWindow, WM_KEYDOWN, '6', 0);
        PostMessage(mainWindow, WM_CHAR, '6', 0);
        PostMessage(mainWindow, WM_LBUTTONDOWN, 0, 0);
        PostMessage(mainWindow, WM_USER + 1, 0, 0);
    }
    if (steps == 4) {
        TypeDlgItemText(dialog, kGold, "64");
        ClickDlgItem(dialog, kOk);
    }
}

TEST_F(DialogModal, WithABackendTheLoopStepsUntilEndDialogAndTheOwnerTakesNoInputMeanwhile) {
    // Static storage keeps the backend alive at the address handed to SetDialogBackend.
    static const DialogBackend backend{StepThenOk};
    stepper = &backend;
    steps = 0;
    mainWindow = MakeWindow();
    SetDialogBackend(stepper);
    QueueModalDialogScript([](HWND d) { ClickDlgItem(d, kCancel); }); // not for a drawn dialog
    // A queued script is not used while a backend drives the dialog, so the result is 64 from step
    // 4, not kCancel.
    EXPECT_EQ(DialogBoxParamA(kFixtureName, mainWindow, FixtureProc, 0), 64);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(SeenOf(WM_USER + 9).size(), 1u);
    // The game's own message waited for the dialog; the keys and the click were the dialog's.
    MSG m;
    // After the dialog closes, the owner's WM_USER + 1 is the only message left queued. The key
    // and click messages posted during the loop were removed.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, mainWindow);
    EXPECT_EQ(m.message, WM_USER + 1u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    SetDialogBackend(nullptr);
}

// Whether setting this control's text should notify the procedure with EN_UPDATE.
struct UpdateCase {
    const char* name;
    int id;
    bool notifies;
};

TEST_F(DialogControls, SetDlgItemTextSendsEnUpdateWithTheControlInItsWords) {
    HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    ASSERT_NE(d, nullptr);
    // WM_INITDIALOG's own SetDlgItemTextA already told the procedure.
    auto updates = SeenOf(WM_COMMAND);
    // Exactly one WM_COMMAND so far: the EN_UPDATE for kName caused by FixtureProc's
    // WM_INITDIALOG.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].wParam, WPARAM(EN_UPDATE << 16 | kName));
    EXPECT_EQ(updates[0].lParam, reinterpret_cast<LPARAM>(GetDlgItem(d, kName)));

    const UpdateCase cases[] = {
        {"edit", kGold, true}, {"static", kLabel, false}, {"button", kOk, false}, {"radio", kFoot, false}};
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        EXPECT_TRUE(SetDlgItemTextA(d, c.id, "\xaa\xf7 300")); // Big5 "金 300"
        EXPECT_EQ(Text(d, c.id), "\xaa\xf7 300");
        ASSERT_EQ(seen.size(), c.notifies ? 1u : 0u);
        if (!c.notifies) continue;
        EXPECT_EQ(seen[0].window, d);
        EXPECT_EQ(seen[0].message, WM_COMMAND);
        // EN_UPDATE in the high word, the control id in the low word, and the control's own handle
        // in lParam.
        EXPECT_EQ(seen[0].wParam >> 16, EN_UPDATE);
        EXPECT_EQ(seen[0].wParam & 0xFFFF, WPARAM(c.id));
        EXPECT_EQ(seen[0].lParam, reinterpret_cast<LPARAM>(GetDlgItem(d, c.id)));
    }
    // A person's typing reads the same to the procedure.
    seen.clear();
    TypeDlgItemText(d, kGold, "12");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, WPARAM(EN_UPDATE << 16 | kGold));
    // Null text empties the control.
    EXPECT_TRUE(SetDlgItemTextA(d, kGold, nullptr));
    EXPECT_EQ(Text(d, kGold), "");
    DestroyWindow(d);
}

// size is the buffer size passed, copied the count returned without the terminator, and text what
// the buffer then holds.
struct CutCase {
    int size;
    UINT copied;
    std::string text;
};

TEST_F(DialogControls, GetDlgItemTextCutsToSizeKeepsBig5WholeAndAlwaysTerminates) {
    HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    SetDlgItemTextA(d, kGold, "ab\xaa\xf7x"); // a, b, Big5 "金", x
    // The text is five bytes, with a double-byte character at offsets 2 and 3. Size 4 leaves room
    // for three bytes, but the third would be half that character, so only "ab" is copied (2).
    // Size 5 fits the whole character (4), and size 1 leaves room only for the terminator (0).
    const CutCase cases[] = {
        {1, 0, ""},           {2, 1, "a"},           {3, 2, "ab"},           {4, 2, "ab"}, // never half of 金
        {5, 4, "ab\xaa\xf7"}, {6, 5, "ab\xaa\xf7x"}, {64, 5, "ab\xaa\xf7x"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[80];
        // Filling with # shows where writing stopped: buffer[size] must still be # afterwards.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(GetDlgItemTextA(d, kGold, buffer, c.size), c.copied);
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(buffer[c.size], '#') << "nothing written past the size";
    }
    char buffer[8] = "keep";
    EXPECT_EQ(GetDlgItemTextA(d, kGold, buffer, 0), 0u);
    EXPECT_STREQ(buffer, "keep") << "size 0 writes nothing";
    // A null buffer, an unknown id and a null dialog each return 0; the unknown id still leaves an
    // empty, terminated buffer.
    EXPECT_EQ(GetDlgItemTextA(d, kGold, nullptr, 8), 0u);
    EXPECT_EQ(GetDlgItemTextA(d, 999, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "") << "an unknown id gives an empty, terminated text";
    EXPECT_EQ(GetDlgItemTextA(nullptr, kGold, buffer, sizeof buffer), 0u);
    DestroyWindow(d);
}

struct RadioCase {
    const char* name;
    std::function<void(HWND)> act;
    // Ids expected checked afterwards; any of the five not listed must be unchecked.
    std::vector<int> checked; // of foot, horse, bow, north, south
};

TEST_F(DialogControls, RadioButtonsCheckOneOfTheirGroup) {
    const std::vector<RadioCase> cases = {
        {"click horse", [](HWND d) { ClickDlgItem(d, kHorse); }, {kHorse, kNorth}},
        {"click bow after horse",
         [](HWND d) {
             ClickDlgItem(d, kHorse);
             ClickDlgItem(d, kBow);
         },
         {kBow, kNorth}},
        {"click in the other group", [](HWND d) { ClickDlgItem(d, kSouth); }, {kSouth}},
    };
    for (const RadioCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
        // North is clicked before every case, so the first group starts empty and the second holds
        // North. Clicking South then unchecks North and leaves the first group empty.
        ClickDlgItem(d, kNorth);
        seen.clear();
        c.act(d);
        for (int id : {kFoot, kHorse, kBow, kNorth, kSouth}) {
            const bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
            EXPECT_EQ(IsDlgButtonChecked(d, id), want ? 1u : 0u) << id;
        }
        // Each click that was taken reached the procedure as BN_CLICKED with the button's handle.
        for (const Seen& s : SeenOf(WM_COMMAND)) {
            EXPECT_EQ(s.wParam >> 16, BN_CLICKED);
            EXPECT_EQ(s.lParam, reinterpret_cast<LPARAM>(GetDlgItem(d, int(s.wParam & 0xFFFF))));
        }
        auto views = DescribeDialogs();
        ASSERT_EQ(views.size(), 1u);
        // The description's checked flags must agree with IsDlgButtonChecked for every control,
        // not only the radios.
        for (const DialogControlView& v : views[0].controls)
            EXPECT_EQ(v.checked, IsDlgButtonChecked(d, v.control.id) == 1u) << v.control.id;
        DestroyWindow(d);
    }
}

// expectedPosition is position clamped into minimum to maximum on the given bar.
struct ScrollCase {
    const char* name;
    int bar;
    int minimum, maximum, position;
    int expectedPosition;
};

TEST_F(DialogControls, ScrollBarsKeepTheirRangeAndScrollingSendsCodeAndPosition) {
    HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    // Positions are clamped: 40 in 0 to 14 gives 14, -3 in 2 to 7 gives 2, and any position in 0
    // to 0 gives 0. The description reports the same position and maximum, indexed by bar.
    const ScrollCase cases[] = {
        {"inside", SB_VERT, 0, 14, 9, 9},
        {"past the end", SB_VERT, 0, 14, 40, 14},
        {"before the start", SB_HORZ, 2, 7, -3, 2},
        {"one row", SB_HORZ, 0, 0, 5, 0},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SetScrollRange(d, c.bar, c.minimum, c.maximum, 1));
        SetScrollPos(d, c.bar, c.position, 1);
        EXPECT_EQ(GetScrollPos(d, c.bar), c.expectedPosition);
        int lo = -1, hi = -1;
        EXPECT_TRUE(GetScrollRange(d, c.bar, &lo, &hi));
        EXPECT_EQ(lo, c.minimum);
        EXPECT_EQ(hi, c.maximum);
        auto views = DescribeDialogs();
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].scrollPos[c.bar], c.expectedPosition);
        EXPECT_EQ(views[0].scrollMax[c.bar], c.maximum);
    }
    // A range that shrinks takes the position with it; a reversed range is refused.
    SetScrollRange(d, SB_VERT, 0, 20, 1);
    // SetScrollPos returns the old position. The "past the end" case left the vertical bar at 14,
    // and widening the range to 0 to 20 kept it there. Shrinking to 0 to 5 then pulls 18 down to
    // 5.
    EXPECT_EQ(SetScrollPos(d, SB_VERT, 18, 1), 14);
    SetScrollRange(d, SB_VERT, 0, 5, 1);
    EXPECT_EQ(GetScrollPos(d, SB_VERT), 5);
    // A minimum above the maximum is refused, and so is bar number 2.
    EXPECT_FALSE(SetScrollRange(d, SB_VERT, 6, 5, 1));
    EXPECT_FALSE(SetScrollRange(d, 2, 0, 5, 1));

    seen.clear();
    // Scroll code in the low word, position in the high word, lParam 0: SB_THUMBTRACK at 12 gives
    // SB_THUMBTRACK | 12 << 16. Bar 3 sends nothing, so only two calls are recorded.
    ScrollDialog(d, SB_VERT, SB_THUMBTRACK, 12);
    ScrollDialog(d, SB_HORZ, SB_LINEDOWN, 0);
    ScrollDialog(d, 3, SB_LINEDOWN, 0); // no such bar
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_VSCROLL);
    EXPECT_EQ(seen[0].wParam, WPARAM(SB_THUMBTRACK | 12 << 16));
    EXPECT_EQ(seen[0].lParam, 0);
    EXPECT_EQ(seen[1].message, WM_HSCROLL);
    EXPECT_EQ(seen[1].wParam, WPARAM(SB_LINEDOWN));
    DestroyWindow(d);
}

TEST_F(DialogControls, SetWindowTextSetsACaptionOrAControlsText) {
    HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    // On the dialog handle the text becomes the caption. On a control handle it becomes the
    // control's text and, for an edit, sends EN_UPDATE as SetDlgItemTextA does.
    EXPECT_TRUE(SetWindowTextA(d, "\xbd\x73\xbf\xe8")); // Big5 "編輯"
    EXPECT_EQ(DescribeDialogs()[0].caption, "\xbd\x73\xbf\xe8");
    seen.clear();
    EXPECT_TRUE(SetWindowTextA(GetDlgItem(d, kGold), "88"));
    EXPECT_EQ(Text(d, kGold), "88");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, WPARAM(EN_UPDATE << 16 | kGold));
    DestroyWindow(d);
    // Once destroyed, the handle is refused.
    EXPECT_FALSE(SetWindowTextA(d, "gone"));
}

// A backend describes the dialogs every frame: into the same storage, a steady frame keeps its
// buffers, and the description still follows what changed.
TEST_F(DialogControls, DescribingIntoTheSameStorageKeepsItsBuffersAndFollowsChanges) {
    HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    std::vector<DialogView> views;
    DescribeDialogs(views);
    ASSERT_EQ(views.size(), 1u);
    // Pointers into the first description: a second call with nothing changed must reuse the same
    // control array and caption storage.
    const DialogControlView* controls = views[0].controls.data();
    const char* caption = views[0].caption.data();
    DescribeDialogs(views);
    EXPECT_EQ(views[0].controls.data(), controls);
    EXPECT_EQ(views[0].caption.data(), caption);
    // A change still shows in the next description written into the same vector.
    SetDlgItemTextA(d, kGold, "4321");
    DescribeDialogs(views);
    bool found = false;
    for (const DialogControlView& c : views[0].controls)
        if (c.control.id == kGold) found = c.control.text == "4321";
    EXPECT_TRUE(found);
    DestroyWindow(d);
    // With its only dialog destroyed, the description becomes empty.
    DescribeDialogs(views);
    EXPECT_TRUE(views.empty());
}

TEST_F(DialogLifetime, ModelessDialogIsMadeHiddenShownByShowWindowAndHiddenByEndDialog) {
    // 99 must arrive as WM_INITDIALOG's lParam.
    HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 99);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(seen.size(), 2u); // WM_INITDIALOG, and the EN_UPDATE of its SetDlgItemTextA
    EXPECT_EQ(seen[0].message, WM_INITDIALOG);
    EXPECT_EQ(seen[0].lParam, 99);
    EXPECT_TRUE(IsWindow(d));
    EXPECT_TRUE(IsWindow(GetDlgItem(d, kOk)));
    EXPECT_FALSE(DescribeDialogs()[0].visible);
    EXPECT_FALSE(DescribeDialogs()[0].modal);
    EXPECT_TRUE(ShowWindow(d, SW_SHOW));
    EXPECT_TRUE(DescribeDialogs()[0].visible);
    // On a modeless dialog EndDialog succeeds and hides it, but the handle stays valid until
    // DestroyWindow.
    EXPECT_TRUE(EndDialog(d, 5));
    EXPECT_FALSE(DescribeDialogs()[0].visible);
    EXPECT_TRUE(IsWindow(d)) << "EndDialog only hides a modeless dialog";
    EXPECT_TRUE(DestroyWindow(d));
}

TEST_F(DialogLifetime, DestroyWindowFreesAnOpenDialogAndItsHandlesAreRefusedAfter) {
    HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    HWND other = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    ShowWindow(d, SW_SHOW);
    SetScrollRange(d, SB_VERT, 0, 10, 1);
    HWND gold = GetDlgItem(d, kGold);
    SetFocus(gold);
    seen.clear();
    // A control handle cannot be destroyed on its own.
    EXPECT_FALSE(DestroyWindow(gold)) << "a control goes with its dialog";
    EXPECT_TRUE(DestroyWindow(d));
    // Only the dialog's WM_DESTROY reaches the procedure; its controls add nothing.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_DESTROY);
    EXPECT_EQ(seen[0].window, d);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_FALSE(IsWindow(gold));
    EXPECT_EQ(GetDlgItem(d, kGold), nullptr);
    EXPECT_FALSE(SetDlgItemTextA(d, kGold, "1"));
    EXPECT_FALSE(EndDialog(d, 1));
    EXPECT_FALSE(DestroyWindow(d)) << "twice";
    // Every call on the destroyed handle fails or returns 0. The click, typing and scroll helpers
    // reach nothing, so seen still holds only the one WM_DESTROY.
    EXPECT_EQ(GetScrollPos(d, SB_VERT), 0);
    EXPECT_FALSE(SetScrollRange(d, SB_VERT, 0, 3, 1));
    MSG m{d, WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageA(d, &m));
    ClickDlgItem(d, kOk);
    TypeDlgItemText(d, kGold, "3");
    ScrollDialog(d, SB_VERT, SB_LINEDOWN, 0);
    EXPECT_EQ(seen.size(), 1u) << "nothing reaches a destroyed dialog";
    auto views = DescribeDialogs();
    ASSERT_EQ(views.size(), 1u);
    // The second dialog is untouched.
    EXPECT_EQ(views[0].handle, other);
    DestroyWindow(other);
}

TEST_F(DialogLifetime, ProcedureThatDestroysItsOwnDialogFromAClick) {
    // Modeless, clicked by a person.
    HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    // The click runs FixtureProc, which destroys the dialog from inside its own WM_COMMAND.
    ClickDlgItem(d, kSelfDestroy);
    EXPECT_FALSE(IsWindow(d));
    EXPECT_TRUE(DescribeDialogs().empty());
    EXPECT_EQ(SeenOf(WM_DESTROY).size(), 1u);

    // Modal: the loop ends with the dialog, with IDCANCEL as nothing ended it.
    seen.clear();
    QueueModalDialogScript([](HWND dialog) {
        ClickDlgItem(dialog, kSelfDestroy);
        ClickDlgItem(dialog, kOk); // a second click finds nothing
    });
    // After the first click the modal dialog is gone, so OK never runs, goldAtOk stays empty and
    // the call returns kCancel.
    EXPECT_EQ(DialogBoxParamA(kFixtureName, nullptr, FixtureProc, 0), kCancel);
    EXPECT_EQ(SeenOf(WM_DESTROY).size(), 1u);
    EXPECT_TRUE(goldAtOk.empty());
    EXPECT_TRUE(DescribeDialogs().empty());
}

TEST_F(DialogLifetime, DestroyingTheOwnerTakesItsDialogsNewestFirst) {
    WNDCLASSA wc;
    // The owner uses FixtureProc as its window procedure, so its WM_DESTROY is recorded alongside
    // the dialogs'.
    wc.lpfnWndProc = FixtureProc;
    wc.lpszClassName = "DialogOwner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "DialogOwner", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    HWND first = CreateDialogParamA(kFixtureId, owner, FixtureProc, 0);
    // child is owned by first, first by owner; free has no owner.
    HWND child = CreateDialogParamA(kFixtureId, first, FixtureProc, 0);
    HWND free = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    seen.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    auto destroyed = SeenOf(WM_DESTROY);
    // Destroying owner takes its dialogs newest first, child then first, and the owner itself
    // last; free survives.
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0].window, child);
    EXPECT_EQ(destroyed[1].window, first);
    EXPECT_EQ(destroyed[2].window, owner);
    EXPECT_TRUE(IsWindow(free));
    EXPECT_EQ(DescribeDialogs().size(), 1u);
    DestroyWindow(free);
}

TEST_F(DialogLifetime, NullAndUnknownHandlesAreRefused) {
    // A non-null value that was never returned as a handle.
    HWND bogus = reinterpret_cast<HWND>(uintptr_t{0x7});
    for (HWND h : {HWND{nullptr}, bogus}) {
        EXPECT_EQ(GetDlgItem(h, kOk), nullptr);
        EXPECT_FALSE(SetDlgItemTextA(h, kGold, "1"));
        EXPECT_EQ(IsDlgButtonChecked(h, kFoot), 0u);
        EXPECT_FALSE(EndDialog(h, 0));
        EXPECT_FALSE(SetScrollRange(h, SB_VERT, 0, 5, 1));
        EXPECT_EQ(SetScrollPos(h, SB_VERT, 3, 1), 0);
        int lo = 0, hi = 0;
        EXPECT_FALSE(GetScrollRange(h, SB_VERT, &lo, &hi));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_EQ(SetFocus(h), nullptr);
        MSG m{h, WM_USER, 0, 0, 0, {0, 0}};
        EXPECT_FALSE(IsDialogMessageA(h, &m));
        // These helpers return nothing; for such handles they must simply do nothing.
        ClickDlgItem(h, kOk);
        TypeDlgItemText(h, kGold, "1");
    }
    HWND d = CreateDialogParamA(kFixtureId, nullptr, FixtureProc, 0);
    // A real dialog still refuses a null message, an unknown control id, and null range outputs.
    EXPECT_FALSE(IsDialogMessageA(d, nullptr));
    EXPECT_FALSE(SetDlgItemTextA(d, 999, "1"));
    EXPECT_EQ(GetDlgItem(d, 999), nullptr);
    EXPECT_FALSE(GetScrollRange(d, SB_VERT, nullptr, nullptr));
    DestroyWindow(d);
}

} // namespace
