#pragma once

#include "platform/CommonDialogs.h"
#include "platform/Messages.h"

#include <cstdint>
#include <string>

// The editor's "Tools" menu commands, by id (low word of WM_COMMAND's wParam), and the editor's
// document: the stage file being edited.

constexpr int kCmdAbout = 40001;
constexpr int kCmdOpen = 40003;
constexpr int kCmdSave = 40004;
constexpr int kCmdSaveAs = 40005;
constexpr int kCmdSoldierTypes = 40009;
constexpr int kCmdExit = 40010;
constexpr int kCmdCityTable = 40011;
constexpr int kCmdOfficerTable = 40012;
constexpr int kCmdNewStage = 40013;
constexpr int kCmdStageSettings = 40014;
constexpr int kCmdOfficerTemplates = 40015;
constexpr int kCmdCityTemplates = 40016;
constexpr int kCmdFoundation = 40017;
constexpr int kCmdResize = 40018;
constexpr int kCmdNewMap = 40020;
constexpr int kCmdReadData = 40021;
constexpr int kCmdReadMap = 40022;
constexpr int kCmdSkills = 40023;
constexpr int kCmdSelectedSoldiers = 40024;
constexpr int kCmdTroopsOnMap = 40025;
constexpr int kCmdEvents = 40026;
constexpr int kCmdTalkTexts = 40027;
constexpr int kCmdSaveCell = 40032;
constexpr int kCmdItems = 40033;

// The caption of the editor's own boxes and the name of a document without a file.
inline constexpr char kToolsCaption[] = "Tools";
inline constexpr char kUntitled[] = "(untitled)";

// The document: the stage file's path and its name without the folder (empty: none), and
// whether it was changed since it was read or saved.
struct EditorDocument {
    char path[260] = {};
    char title[260] = {};
    int32_t modified = 0;
};
extern EditorDocument TheEditorDocument;

// Runs one menu command; the result is the window procedure's answer (0 for ids outside the
// table).
platform::LRESULT RunEditorCommand(platform::HWND window, int commandId);

// The shared record of the open and save pickers, prepared when the editor window is made.
void InitStageFileDialog(platform::HWND owner);
// Non-zero when the person chose a file; path and title receive it (260 bytes each).
platform::BOOL ShowOpenStageDialog(platform::HWND owner, char* path, char* title);
platform::BOOL ShowSaveStageDialog(platform::HWND owner, char* path, char* title);
// The message with the title (or "(untitled)") in place of its %s, in a "Tools" box; a second line,
// when given, says why.
void ShowFileMessage(platform::HWND owner, const char* format, const char* title,
                     const std::string& why = {});
// Asks whether to save the document; on Yes it saves through the Save command, and a save that
// did not happen turns the answer into Cancel. The answer (IDYES, IDNO, IDCANCEL).
int AskSaveDocument(platform::HWND owner, const char* title);
// Before the editor window closes: a changed document is offered for saving first; false when
// the person cancelled. A program told to end closes without asking.
bool EditorMayClose(platform::HWND window);
// An edit of the map in hand (a template stamped, an event added): the document is changed.
void NoteEditorMapEdit();
