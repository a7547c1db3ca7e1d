// The editor's window in editor mode, driven through its menu as a person would (the item chosen
// posts WM_COMMAND to the window procedure) with the headless dialogs, pickers and message boxes.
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
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {

// "請設定關卡資料", "僅能在編輯關卡模式執行", "請切回編輯關卡模式"
const std::string kSetStageData = "\xbd\xd0\xb3\x5d\xa9\x77\xc3\xf6\xa5\x64\xb8\xea\xae\xc6";
const std::string kOnlyInEditMode =
    "\xb6\xc8\xaf\xe0\xa6\x62\xbd\x73\xbf\xe8\xc3\xf6\xa5\x64\xbc\xd2\xa6\xa1\xb0\xf5\xa6\xe6";
const std::string kBackToEditMode =
    "\xbd\xd0\xa4\xc1\xa6\x5e\xbd\x73\xbf\xe8\xc3\xf6\xa5\x64\xbc\xd2\xa6\xa1";

class EditorCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KARDOL_HEADLESS", "1", 1);
        ResetMessageQueue();
        ResetDialogsForTest();
        TakeShownMessageBoxes();
        GameModeFlag = 0;
        TheScreenSettings = new ScreenSettings;
        TheScreenSettings->stageEditMode = 1;
        TheScreenSettings->editorKeys = 1;
        TheGameController = new GameController;
        TheStageEditor = new StageEditor;
        TheBattleMap = new BattleMap;
        WindowList = new LinkList;
        TheEditorDocument = EditorDocument{};
        ASSERT_EQ(CreateMainWindow(nullptr, 0), 1);
        window = AppWindow.window;
    }
    void TearDown() override {
        ResetDialogsForTest();
        delete WindowList;
        WindowList = nullptr;
        delete TheBattleMap;
        TheBattleMap = nullptr;
        delete TheStageEditor;
        TheStageEditor = nullptr;
        if (TheGameController) TheGameController->FreeResources();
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

    // The next modal dialog gets these texts typed into its controls, then OK or Cancel.
    static void AnswerDialog(std::vector<std::pair<int, std::string>> typed, int button) {
        QueueModalDialogScript([typed, button](HWND dialog) {
            for (const auto& [id, text] : typed)
                TypeDlgItemText(dialog, id, text);
            ClickDlgItem(dialog, button);
        });
    }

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
    ASSERT_EQ(bar.size(), std::size(expected));
    for (size_t p = 0; p < bar.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(bar[p].text, expected[p].text);
        ASSERT_EQ(bar[p].items.size(), expected[p].items.size());
        for (size_t i = 0; i < bar[p].items.size(); ++i) {
            const auto& [id, text] = expected[p].items[i];
            EXPECT_EQ(bar[p].items[i].separator, id == 0);
            EXPECT_EQ(bar[p].items[i].id, id);
            if (id) EXPECT_EQ(bar[p].items[i].text, text);
        }
    }
}

TEST(EditorMode, TheSeamTurnsStartUpsGameModeIntoEditorMode) {
    struct Case {
        const char* value;
        bool editor;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{"yes", false}}) {
        ::setenv("KARDOL_EDITOR", c.value, 1);
        EXPECT_EQ(EditorModeRequested(), c.editor) << c.value;
    }
    ::unsetenv("KARDOL_EDITOR");
    EXPECT_FALSE(EditorModeRequested());
}

} // namespace
