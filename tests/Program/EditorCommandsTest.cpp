// The editor's window in editor mode, driven through its menu as a person would
// (the item chosen posts WM_COMMAND to the window procedure) with the headless
// dialogs, pickers and message boxes.
#include "Program/EditorCommands.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"
#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "platform/CommonDialogs.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "records/StageEditor.h"
#include "support/TempFolder.h"
#include "tests/support/seams/DialogSeams.h"
#include "tests/support/seams/FileDialogSeams.h"
#include "tests/support/seams/MessageBoxSeams.h"
#include "tests/support/seams/MessageQueueSeams.h"
#include "tests/support/seams/WindowSeams.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {

// "請設定關卡資料", "僅能在編輯關卡模式執行", "請切回編輯關卡模式"
const std::string kSetStageData = "\xbd\xd0\xb3\x5d\xa9\x77\xc3\xf6\xa5\x64\xb8\xea\xae\xc6";
const std::string kOnlyInEditMode = "\xb6\xc8\xaf\xe0\xa6\x62\xbd\x73\xbf\xe8\xc3\xf6\xa5\x64\xbc\xd2\xa6\xa1"
                                    "\xb0\xf5\xa6\xe6";
const std::string kBackToEditMode =
    "\xbd\xd0\xa4\xc1\xa6\x5e\xbd\x73\xbf\xe8\xc3\xf6\xa5\x64\xbc\xd2\xa6\xa1";

// Each test gets fresh globals, a new main window and an emptied queue and dialog state, all built
// in SetUp and torn down in TearDown, so nothing carries over between tests.
class EditorCommandsTest : public ::testing::Test {
protected:
    // The message queue and dialog scripts are reset, and leftover message boxes drained, before
    // any global is made. Boxes or posted messages from an earlier test therefore never count
    // here.
    void SetUp() override {
        ::setenv("KARDOL_HEADLESS", "1", 1);
        ResetMessageQueue();
        ResetDialogsForTest();
        TakeShownMessageBoxes();
        // Cleared for the test and set back to 1 in TearDown.
        GameModeFlag = 0;
        TheScreenSettings = new ScreenSettings;
        TheGameController = new GameController;
        // Editing a stage, as the editor's stage start leaves it.
        TheScreenSettings->stageEditMode = 1;
        TheScreenSettings->editorKeys = 1;
        TheStageEditor = new StageEditor;
        TheBattleMap = new BattleMap;
        WindowList = new LinkList;
        // A value-initialised document has no title and is not modified, so the save tests start
        // without a path.
        TheEditorDocument = EditorDocument{};
        // A failed ASSERT here skips the test body, so no test runs without a window.
        ASSERT_EQ(CreateMainWindow(nullptr, 0), 1);
        window = AppWindow.window;
    }
    // The globals are released roughly in reverse of their creation. FreeResources runs before the
    // controller is deleted, and each pointer is nulled so that code checking these globals later
    // finds them gone.
    void TearDown() override {
        ResetDialogsForTest();
        delete WindowList;
        WindowList = nullptr;
        // The map view a new map made.
        delete TheGameController->gameScreen;
        TheGameController->gameScreen = nullptr;
        delete TheBattleMap;
        TheBattleMap = nullptr;
        delete TheStageEditor;
        TheStageEditor = nullptr;
        TheGameController->FreeResources();
        delete TheGameController;
        TheGameController = nullptr;
        delete TheScreenSettings;
        TheScreenSettings = nullptr;
        AppWindow.window = nullptr;
        ResetWindowsForTest();
        ResetMessageQueue();
        TakeShownMessageBoxes();
        GameModeFlag = 1;
    }

    // The item chosen; the window procedure's answer to the WM_COMMAND it posted.
    LRESULT Choose(uint32_t id) {
        EXPECT_TRUE(ChooseMenuItem(window, id));
        LRESULT result = -1;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == WM_COMMAND)
                result = MainWndProc(m.hwnd, m.message, m.wParam, m.lParam);
            else
                DispatchMessage(&m);
        return result;
    }

    // The next modal dialog gets these texts typed into its controls, then OK or
    // Cancel.
    static void AnswerDialog(std::vector<std::pair<int, std::string>> typed, int button) {
        QueueModalDialogScript([typed, button](HWND dialog) {
            for (const auto& [id, text] : typed)
                TypeDlgItemText(dialog, id, text);
            ClickDlgItem(dialog, button);
        });
    }

    // Built with the fixture, before SetUp, and destroyed after TearDown, so it lasts the whole
    // test.
    testsupport::TempFolder folder;
    HWND window = nullptr;
};

TEST_F(EditorCommandsTest, TheToolsMenuHasItsFivePopupsWithTheirCommands) {
    const std::vector<MenuItemView> bar = DescribeMenu(GetMenu(window));
    struct Popup {
        const char* text;
        std::vector<std::pair<uint32_t, const char*>> items; // id 0: separator
    };
    const Popup expected[] = {
        {"\xc0\xc9\xae\xd7",
         {{40013, "\xb7\x73\xc0\xc9"},
          {40003, "\xb6\x7d\xb1\xd2\xc2\xc2\xc0\xc9"},
          {40004, "&Save"},
          {40005, "S&ave as.."},
          {0, ""},
          {40020, "\xb7\x73\xa6\x61\xb9\xcf"},
          {40021, "\xc5\xaa\xa8\xfa\xb8\xea\xae\xc6"},
          {40022, "\xc5\xaa\xa8\xfa\xa6\x61\xb9\xcf"},
          {40032, "\xa6\x73"
                  "CELL"},
          {40010, "E&xit"}}},
        {"\xc1\x60\xaa\xed",
         {{40014, "\xc3\xf6\xa5\x64\xb3\x5d\xa9\x77"},
          {40012, "\xaa\x5a\xb1\x4e\xc1\x60\xaa\xed"},
          {40011, "\xb3\xa3\xa5\xab\xc1\x60\xaa\xed"},
          {0, ""},
          {40026, "\xa8\xc6\xa5\xf3\xbd\x73\xbf\xe8"}}},
        {"\xb0\xd1\xa6\xd2\xaa\xed",
         {{40015, "\xaa\x5a\xb1\x4e\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"},
          {40016, "\xab\xb0\xa5\xab\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"},
          {40009, "\xa4\x68\xa7\x4c\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"},
          {40023, "\xaa\x5a\xb1\x4e\xa7\xde\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"},
          {40033, "\xaa\xab\xab\x7e\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"}}},
        {"\xb3\x5d\xa9\x77",
         {{40017, "\xb3\x5d\xa9\x77\xa6\x61\xb0\xf2"},
          {40018, "\xa7\xef\xc5\xdc\xa4\x6a\xa4\x70"},
          {40024, "\xb0\xe9\xbf\xef\xaa\xba\xa4\x68\xa7\x4c"},
          {40025, "\xa6\x61\xb9\xcf\xa4\x57\xaa\xba\xa7\x4c"},
          {40027, "\xb8\xfc\xa4\x4a\xb9\xef\xb8\xdc\xb0\x54\xae\xa7"}}},
        {"&Help", {{40001, "&about"}}},
    };
    // Asserted rather than expected, so that the index loop below never reads past either array.
    ASSERT_EQ(bar.size(), std::size(expected));
    for (size_t p = 0; p < bar.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(bar[p].text, expected[p].text);
        ASSERT_EQ(bar[p].items.size(), expected[p].items.size());
        for (size_t i = 0; i < bar[p].items.size(); ++i) {
            const auto& [id, text] = expected[p].items[i];
            // A row with id 0 must be a separator, and its text is never compared.
            EXPECT_EQ(bar[p].items[i].separator, id == 0);
            EXPECT_EQ(bar[p].items[i].id, id);
            if (id) EXPECT_EQ(bar[p].items[i].text, text);
        }
    }
}

// Each page is 20 cells wide and 60 rows high; for example, 3 by 2 pages gives 60 by 120, with
// half the rows as unit rows. The minimap frame sits inside 0..160 by 0..120. For 3 by 2 it is 80
// high and centred: (120 - 80) / 2 = 20, giving 20..100. For 2 by 3 a new map gets a frame 26
// wide, (160 - 26) / 2 = 67, giving 67..93, while a new stage gets 106 wide, giving 27..133.
TEST_F(EditorCommandsTest, TheNewMapSizeRuleGivesTheMapAndItsMinimapFrame) {
    struct Case {
        int command;
        const char* pagesWide;
        const char* pagesHigh;
        int32_t width, height, left, right, top, bottom;
    };
    const Case cases[] = {
        {kCmdNewMap, "1", "1", 20, 60, 0, 160, 0, 120},     // square: the full frame
        {kCmdNewMap, "3", "2", 60, 120, 0, 160, 20, 100},   // wide: frame height 80, centred
        {kCmdNewMap, "2", "3", 40, 180, 67, 93, 0, 120},    // tall: frame width 26 for a new map
        {kCmdNewStage, "2", "3", 40, 180, 27, 133, 0, 120}, // tall: frame width 106 for a new stage
        {kCmdNewStage, "1", "1", 20, 60, 0, 160, 0, 120},
    };
    // Opened once. Every case then runs on the same editor, each new size replacing the last.
    TheStageEditor->OpenToolView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SCOPED_TRACE(std::string(c.pagesWide) + " x " + c.pagesHigh);
        // Queued before Choose, because the dialog opens while the command is being handled.
        AnswerDialog({{1093, c.pagesWide}, {1094, c.pagesHigh}}, IDOK);
        Choose(c.command);
        EXPECT_EQ(TheStageEditor->newWidth, std::atoi(c.pagesWide));
        EXPECT_EQ(TheStageEditor->newHeight, std::atoi(c.pagesHigh));
        EXPECT_EQ(TheBattleMap->width, c.width);
        EXPECT_EQ(TheBattleMap->rows, c.height);
        EXPECT_EQ(TheBattleMap->unitGridRows, c.height / 2);
        EXPECT_EQ(TheStageEditor->minimapLeft, c.left);
        EXPECT_EQ(TheStageEditor->minimapRight, c.right);
        EXPECT_EQ(TheStageEditor->minimapTop, c.top);
        EXPECT_EQ(TheStageEditor->minimapBottom, c.bottom);
    }
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

// A 1 by 1 map, 20 by 60, is made first as the baseline that Cancel must leave untouched.
TEST_F(EditorCommandsTest, ResizeTakesTheTypedFieldsOnOkAndNothingOnCancel) {
    AnswerDialog({{1093, "1"}, {1094, "1"}}, IDOK);
    Choose(kCmdNewMap);
    ASSERT_EQ(TheBattleMap->width, 20);
    TheStageEditor->OpenToolView();

    // Cancel after typing: nothing accepted, the size fields emptied, the map as
    // it was.
    AnswerDialog({{1007, "2"}, {1008, "2"}, {1011, "10"}, {1012, "30"}}, IDCANCEL);
    Choose(kCmdResize);
    EXPECT_EQ(TheStageEditor->dialogAccepted, 0);
    EXPECT_EQ(TheStageEditor->newWidth, 0);
    EXPECT_EQ(TheStageEditor->newHeight, 0);
    EXPECT_EQ(TheBattleMap->width, 20);
    EXPECT_EQ(TheBattleMap->rows, 60);

    AnswerDialog({{1007, "2"},
                  {1008, "2"},
                  {1009, "1"},
                  {1010, "2"},
                  {1011, "10"},
                  {1012, "30"},
                  {1013, "3"},
                  {1014, "4"}},
                 IDOK);
    Choose(kCmdResize);
    EXPECT_EQ(TheStageEditor->dialogAccepted, 1);
    // The fields are read in the order of controls 1007 to 1014, matching the typed texts one for
    // one.
    const int32_t fields[] = {TheStageEditor->newWidth,     TheStageEditor->newHeight,
                              TheStageEditor->sourceStartX, TheStageEditor->sourceStartY,
                              TheStageEditor->sourceEndX,   TheStageEditor->sourceEndY,
                              TheStageEditor->copyX,        TheStageEditor->copyY};
    const int32_t typed[] = {2, 2, 1, 2, 10, 30, 3, 4};
    for (size_t i = 0; i < std::size(typed); ++i)
        EXPECT_EQ(fields[i], typed[i]) << "field " << i;
    // Two pages square: 40 by 120 cells.
    EXPECT_EQ(TheBattleMap->width, 40);
    EXPECT_EQ(TheBattleMap->rows, 120);
}

// No picker answer is queued at first, so each picker is cancelled. Both Save and Save As still
// open a save picker with an overwrite prompt.
TEST_F(EditorCommandsTest, SavingWithoutAPathIsSaveAs) {
    // Cancelled pickers: both commands answer 0 and show no box.
    for (int command : {kCmdSave, kCmdSaveAs}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Choose(command), 0);
        EXPECT_TRUE(LastFileDialog().save);
        EXPECT_EQ(LastFileDialog().flags, OFN_OVERWRITEPROMPT);
        EXPECT_TRUE(TakeShownMessageBoxes().empty());
    }
    // A file chosen, no stage: asked for the stage's data, the document named, no
    // "Save OK!".
    for (int command : {kCmdSave, kCmdSaveAs}) {
        SCOPED_TRACE(command);
        // The document is reset on each pass so that Save has no path and must open the picker.
        TheEditorDocument = EditorDocument{};
        QueueFileDialogAnswer("new.stg");
        EXPECT_EQ(Choose(command), 1);
        const auto boxes = TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kSetStageData);
        EXPECT_EQ(boxes[0].caption, "VelmoraII");
        EXPECT_EQ(boxes[0].type, MB_ICONEXCLAMATION);
        EXPECT_STREQ(TheEditorDocument.title, "new.stg");
        // The window is found by its class and the new title, which shows that the caption was
        // renamed after the chosen file.
        EXPECT_EQ(FindWindowA("VelmoraII", "Tools - new.stg"), window);
    }
    // With a path and no stage: the same message, the document as it was.
    EXPECT_EQ(Choose(kCmdSave), 1);
    EXPECT_EQ(TakeShownMessageBoxes().size(), 1u);
    EXPECT_STREQ(TheEditorDocument.title, "new.stg");
}

TEST_F(EditorCommandsTest, EditModeCommandsAreRefusedOutsideEditingAndAChangedDocumentIsOfferedFirst) {
    struct Case {
        int32_t stageEditMode, editorKeys;
        std::string message;
    };
    // With stageEditMode 0 the commands show kOnlyInEditMode; with editorKeys 0 they show
    // kBackToEditMode. In both cases each of the six commands answers 0 with exactly one box.
    for (const Case& c : {Case{0, 1, kOnlyInEditMode}, Case{1, 0, kBackToEditMode}}) {
        TheScreenSettings->stageEditMode = c.stageEditMode;
        TheScreenSettings->editorKeys = c.editorKeys;
        for (int command : {kCmdOpen, kCmdSave, kCmdSaveAs, kCmdNewStage, kCmdNewMap, kCmdReadMap}) {
            SCOPED_TRACE(command);
            EXPECT_EQ(Choose(command), 0);
            const auto boxes = TakeShownMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, "VelmoraII");
        }
    }
    TheScreenSettings->stageEditMode = 1;
    TheScreenSettings->editorKeys = 1;

    // A changed document: Cancel stops the open; No goes on to the open's picker; Yes saves first,
    // and a save that did not happen (its picker cancelled) stops the open too. An open cancelled
    // in its picker keeps the stage in hand and its edits: the document stays changed.
    struct Answer {
        int answer;
        bool savePicker, openPicker;
    };
    for (const Answer& a :
         {Answer{IDCANCEL, false, false}, Answer{IDNO, false, true}, Answer{IDYES, true, false}}) {
        SCOPED_TRACE(a.answer);
        TheEditorDocument.modified = 1;
        // Clears the last picker record, so a pass with no picker reads flags 0 and save false
        // rather than the previous pass's picker.
        ResetFileDialogsForTest();
        QueueMessageBoxAnswer(a.answer);
        // No picker answer queued: Yes's save picker and No's open picker are
        // cancelled.
        Choose(kCmdOpen);
        const auto boxes = TakeShownMessageBoxes();
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Save current changes in (untitled)?");
        EXPECT_EQ(boxes[0].caption, "Tools");
        EXPECT_EQ(boxes[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
        const ShownFileDialog shown = LastFileDialog();
        EXPECT_EQ(shown.save, a.savePicker);
        // An open picker is told apart by nonzero flags on a picker that is not a save picker.
        // After Yes, the last picker is the cancelled save picker, so no open picker follows it.
        EXPECT_EQ(shown.flags != 0 && !shown.save, a.openPicker);
        EXPECT_EQ(TheEditorDocument.modified, 1);
    }
}

// The baseline is a 1 by 1 map. Zero, negative, 500-page, overflowing and non-numeric sizes must
// all leave it at 20 by 60 with 30 unit rows.
TEST_F(EditorCommandsTest, TypedSizesThatMakeNoMapKeepTheMap) {
    AnswerDialog({{1093, "1"}, {1094, "1"}}, IDOK);
    Choose(kCmdNewMap);
    ASSERT_EQ(TheBattleMap->width, 20);
    struct Case {
        const char* wide;
        const char* high;
    };
    const Case cases[] = {{"0", "0"},     {"-3", "2"},          {"2", "-3"},
                          {"500", "500"}, {"99999999999", "1"}, {"x", "y"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wide) + " x " + c.high);
        AnswerDialog({{1093, c.wide}, {1094, c.high}}, IDOK);
        Choose(kCmdNewMap);
        // Whatever is stored from the 11-digit text, it stays within this bound.
        EXPECT_LE(TheStageEditor->newWidth, 100000);
        EXPECT_EQ(TheBattleMap->width, 20);
        EXPECT_EQ(TheBattleMap->rows, 60);
        EXPECT_EQ(TheBattleMap->unitGridRows, 30);
    }
}

TEST_F(EditorCommandsTest, TheFoundationDialogFillsItsThreeFieldsAndOnlyOkAcceptsThem) {
    struct Case {
        int button;
        int32_t accepted;
    };
    // The three fields are filled on both Cancel and OK; only dialogAccepted tells the two apart.
    for (const Case& c : {Case{IDCANCEL, 0}, Case{IDOK, 1}}) {
        SCOPED_TRACE(c.button);
        AnswerDialog({{1007, "1"}, {1008, "2"}, {1009, "3"}}, c.button);
        Choose(kCmdFoundation);
        EXPECT_EQ(TheStageEditor->dialogAccepted, c.accepted);
        EXPECT_EQ(TheStageEditor->foundationBank, 1);
        EXPECT_EQ(TheStageEditor->foundationGroup, 2);
        EXPECT_EQ(TheStageEditor->foundationIndex, 3);
    }
    // The about box is the same procedure's: it fills nothing.
    std::string caption;
    // The script reads the caption of the dialog it was handed by matching its handle among all
    // the dialogs described. It then types into control 1007, so that a foundationBank still at 1
    // afterwards shows the about box stores nothing.
    QueueModalDialogScript([&caption](HWND dialog) {
        for (const DialogView& v : DescribeDialogs())
            if (v.handle == dialog) caption = v.caption;
        TypeDlgItemText(dialog, 1007, "9");
        ClickDlgItem(dialog, IDOK);
    });
    Choose(kCmdAbout);
    EXPECT_EQ(caption, "About");
    EXPECT_EQ(TheStageEditor->foundationBank, 1);
}

TEST(EditorMode, TheSeamTurnsStartUpsGameModeIntoEditorMode) {
    struct Case {
        const char* value;
        bool editor;
    };
    // Only the exact text "1" asks for editor mode. "0", the empty string, other text and an unset
    // variable all do not.
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{"yes", false}}) {
        ::setenv("KARDOL_EDITOR", c.value, 1);
        EXPECT_EQ(EditorModeRequested(), c.editor) << c.value;
    }
    ::unsetenv("KARDOL_EDITOR");
    EXPECT_FALSE(EditorModeRequested());
}

} // namespace

namespace {

// A plain global, because RecordingProc is registered as a bare function pointer with no context.
// The test clears it before use.
std::vector<UINT> closesSeen;

// WM_CLOSE is recorded and answered with 0 without being forwarded, so the window survives the
// test. Every other message goes on to MainWndProc.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        closesSeen.push_back(message);
        return 0;
    }
    return MainWndProc(window, message, wParam, lParam);
}

} // namespace

// The commands without a table: Exit asks the window to close, the talk texts are read again, and
// Save CELL leaves everything as it was.
TEST_F(EditorCommandsTest, ExitTalkTextsAndSaveCellDoWhatTheMenuSays) {
    closesSeen.clear();
    RegisterWindowProc(window, RecordingProc);
    EXPECT_EQ(Choose(kCmdExit), 0);
    // Exit answers 0 and produces exactly one close request.
    EXPECT_EQ(closesSeen.size(), 1u);

    ASSERT_EQ(TheGameController->talkTextsLoaded, 0);
    EXPECT_EQ(Choose(kCmdTalkTexts), 0);
    EXPECT_EQ(TheGameController->talkTextsLoaded, 1);

    const int32_t width = TheBattleMap->width;
    EXPECT_EQ(Choose(kCmdSaveCell), 0);
    EXPECT_EQ(TheBattleMap->width, width);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    // The count is still 1, so neither the talk texts command nor Save CELL asked the window to
    // close.
    EXPECT_EQ(closesSeen.size(), 1u);
    // The window procedure is put back before TearDown destroys the window.
    RegisterWindowProc(window, MainWndProc);
}
