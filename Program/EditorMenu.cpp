/*
 * Builds the editor window's menu bar from five pop-ups, each made from a list of command ids and
 * labels, and sets the window caption from the document title. The ids are the kCmd constants that
 * RunEditorCommand receives as the low word of WM_COMMAND's wParam. Each of the 24 ids appears in
 * exactly one pop-up.
 */
#include "Program/EditorMenu.h"

#include "Program/EditorCommands.h"
#include "platform/Window.h"

#include <cstdio>
#include <initializer_list>

using namespace platform;

namespace {

// An id of 0 makes a separator, and its text is not used.
struct Item {
    uint32_t id; // 0: separator
    const char* text;
};

// The pop-up is returned unattached; once AppendMenuA hangs it on the bar with MF_POPUP, it is
// destroyed along with the bar.
HMENU Popup(std::initializer_list<Item> items) {
    HMENU popup = CreatePopupMenu();
    for (const Item& i : items) {
        if (i.id == 0)
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuA(popup, MF_STRING, i.id, i.text);
    }
    return popup;
}

} // namespace

// Pop-ups appear left to right in the order they are appended. With MF_POPUP the pop-up's handle
// travels in the id argument, hence the cast to uintptr_t.
HMENU BuildEditorMenu() {
    HMENU bar = CreateMenu();
    // "檔案" (file)
    AppendMenuA(bar, MF_POPUP,
                reinterpret_cast<uintptr_t>(Popup({
                    {kCmdNewStage, "\xb7\x73\xc0\xc9"},                 // 新檔
                    {kCmdOpen, "\xb6\x7d\xb1\xd2\xc2\xc2\xc0\xc9"},     // 開啟舊檔
                    {kCmdSave, "&Save"},                                //
                    {kCmdSaveAs, "S&ave as.."},                         //
                    {0, nullptr},                                       //
                    {kCmdNewMap, "\xb7\x73\xa6\x61\xb9\xcf"},           // 新地圖
                    {kCmdReadData, "\xc5\xaa\xa8\xfa\xb8\xea\xae\xc6"}, // 讀取資料
                    {kCmdReadMap, "\xc5\xaa\xa8\xfa\xa6\x61\xb9\xcf"},  // 讀取地圖
                    {kCmdSaveCell, "\xa6\x73"
                                   "CELL"}, // 存CELL
                    {kCmdExit, "E&xit"},    //
                })),
                "\xc0\xc9\xae\xd7");
    // "總表" (stage tables)
    AppendMenuA(bar, MF_POPUP,
                reinterpret_cast<uintptr_t>(Popup({
                    {kCmdStageSettings, "\xc3\xf6\xa5\x64\xb3\x5d\xa9\x77"}, // 關卡設定
                    {kCmdOfficerTable, "\xaa\x5a\xb1\x4e\xc1\x60\xaa\xed"},  // 武將總表
                    {kCmdCityTable, "\xb3\xa3\xa5\xab\xc1\x60\xaa\xed"},     // 都市總表
                    {0, nullptr},                                            //
                    {kCmdEvents, "\xa8\xc6\xa5\xf3\xbd\x73\xbf\xe8"},        // 事件編輯
                })),
                "\xc1\x60\xaa\xed");
    // "參考表" (initial data)
    AppendMenuA(
        bar, MF_POPUP,
        reinterpret_cast<uintptr_t>(Popup({
            {kCmdOfficerTemplates, "\xaa\x5a\xb1\x4e\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"}, // 武將初始資料
            {kCmdCityTemplates, "\xab\xb0\xa5\xab\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"},    // 城市初始資料
            {kCmdSoldierTypes, "\xa4\x68\xa7\x4c\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"},     // 士兵初始資料
            {kCmdSkills, "\xaa\x5a\xb1\x4e\xa7\xde\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"}, // 武將技初始資料
            {kCmdItems, "\xaa\xab\xab\x7e\xaa\xec\xa9\x6c\xb8\xea\xae\xc6"},          // 物品初始資料
        })),
        "\xb0\xd1\xa6\xd2\xaa\xed");
    // "設定" (settings)
    AppendMenuA(bar, MF_POPUP,
                reinterpret_cast<uintptr_t>(Popup({
                    {kCmdFoundation, "\xb3\x5d\xa9\x77\xa6\x61\xb0\xf2"},                // 設定地基
                    {kCmdResize, "\xa7\xef\xc5\xdc\xa4\x6a\xa4\x70"},                    // 改變大小
                    {kCmdSelectedSoldiers, "\xb0\xe9\xbf\xef\xaa\xba\xa4\x68\xa7\x4c"},  // 圈選的士兵
                    {kCmdTroopsOnMap, "\xa6\x61\xb9\xcf\xa4\x57\xaa\xba\xa7\x4c"},       // 地圖上的兵
                    {kCmdTalkTexts, "\xb8\xfc\xa4\x4a\xb9\xef\xb8\xdc\xb0\x54\xae\xa7"}, // 載入對話訊息
                })),
                "\xb3\x5d\xa9\x77");
    // The ampersand marks the letter underlined as the keyboard mnemonic.
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<uintptr_t>(Popup({{kCmdAbout, "&about"}})), "&Help");
    return bar;
}

// A title from the document's 260-byte field plus the 8-character "Tools - " prefix fits in 300
// bytes, and snprintf cuts anything longer. A null or empty title gives "Tools - (untitled)", and
// "a.stg" gives "Tools - a.stg".
void SetEditorTitle(HWND window, const char* title) {
    char text[300];
    std::snprintf(text, sizeof text, "%s - %s", kToolsCaption, title && *title ? title : kUntitled);
    SetWindowTextA(window, text);
}
