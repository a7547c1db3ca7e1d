#include "Program/EditorCommands.h"

#include "Program/BattleMapTables.h"
#include "Program/EditorDialogs.h"
#include "Program/EditorMenu.h"
#include "Program/EditorStageTrial.h"
#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "records/Kingdom.h"
#include "records/ScenarioData.h"
#include "records/StageEditor.h"
#include "records/TableDialog.h"
#include "records/TemplateTables.h"
#include "stagefiles/StageSetRecovery.h"
#include "stagefiles/WholeStageSave.h"
#include "troops/Troop.h"
#include "windows/SidePanels.h"
#include "windows/Win04Window.h"
#include "windows/WindowHosts.h"
#include "world/BattleMap.h"
#include "world/MapFiles.h"
#include "world/MapView.h"

#include <cstdio>
#include <cstring>
#include <memory>

using namespace platform;

EditorDocument TheEditorDocument;

namespace {

// "請設定關卡資料"
constexpr char kSetStageData[] = "\xbd\xd0\xb3\x5d\xa9\x77\xc3\xf6\xa5\x64\xb8\xea\xae\xc6";
constexpr char kGameCaption[] = "VelmoraII";
constexpr char kCouldNotRead[] = "Could not read file %s!";
constexpr char kCouldNotWrite[] = "Could not write file %s";
constexpr char kFilter[] = "Text Files (*.STG)\0*.stg\0Map Files (*.)\0*.\0All Files (*.*)\0*.*\0";

OPENFILENAMEA FileDialog;

// The officers of the troops the last "troops on the map" command listed.
LinkList TroopsOnMapList;

ScenarioData* Scenario() {
    return TheBattleMap ? TheBattleMap->scenario : nullptr;
}

TemplateTables* Tables() {
    GameController* c = TheGameController;
    if (!c) return nullptr;
    if (!c->templateTables) c->templateTables = new TemplateTables;
    return c->templateTables;
}

// The minimap's pictures came with the map's files. Without ground the panel is drawn no more, so
// it goes back to its bare page as well.
void ForgetMinimapPicture(bool bare) {
    if (GameController* c = TheGameController) {
        for (uint8_t* image : c->minimapImages)
            if (image) std::memset(image, 0, kMinimapBytes);
        c->minimapCover = 0;
    }
    Win04Window* minimap = TheWin01Host ? TheWin01Host->GetMinimap() : nullptr;
    if (bare && minimap && minimap->panel && !TheWin01Host->preparation) minimap->ShowPage(minimap->page);
}

void ForgetDocument() {
    TheEditorDocument.path[0] = 0;
    TheEditorDocument.title[0] = 0;
}

// The tables and the map count their edits in the stage editor; the document holds its own flag.
bool DocumentModified() {
    return TheEditorDocument.modified || (TheStageEditor && TheStageEditor->editCounter != 0);
}

void ForgetEdits() {
    TheEditorDocument.modified = 0;
    if (TheStageEditor) TheStageEditor->editCounter = 0;
}

void NoteMapEdit() {
    if (TheStageEditor) TheStageEditor->NoteEdit();
}

bool EditModeAllows() {
    return TheStageEditor && TheStageEditor->RunIfEditMode();
}

// A changed document is offered for saving first; false when the person
// cancelled.
bool Guarded(HWND window) {
    return !DocumentModified() || AskSaveDocument(window, TheEditorDocument.title) != IDCANCEL;
}

// Everything that shows a troop, city or officer of the stage lets go of it before the stage
// goes: the side panels (as at a battle's end), the table dialogs and the listed officers.
void ReleaseStageViews() {
    CloseSidePanels();
    StageEditor::CloseAllDialogs();
    TroopsOnMapList.RemoveAll();
}

void OpenTable(HWND window, int kind, LinkList* records, DataSet* owner) {
    if (!records || !WindowList) return;
    auto* dialog = new TableDialog(window, TableDialog::kResourceId, kind, records, owner);
    WindowList->Add(reinterpret_cast<uintptr_t>(dialog));
}

void OpenTableIfNotEmpty(HWND window, int kind, LinkList& records, DataSet* owner) {
    if (records.First() != 0) OpenTable(window, kind, &records, owner);
}

intptr_t RunDialog(HWND window, const char* name, int command) {
    if (TheStageEditor) TheStageEditor->dialogCommand = command;
    return DialogBoxParamA(name, window, EditorDialogProc, 0);
}

// The stage has no record or no kingdom: nothing to save.
bool StageMissing() {
    const Zu_StageSet* stage = TheBattleMap ? TheBattleMap->stageSet : nullptr;
    return !stage || !stage->kingdoms || stage->kingdoms->First() == 0;
}

// Writes the document's stage. The set goes in whole or not at all: a set that could not be
// written whole (after Read data the map has no ground to write) leaves every file as it was.
bool WriteStage() {
    TemplateTables* tables = Tables();
    return tables && SaveStageWhole(*tables, TheEditorDocument.path);
}

// Writes the document's stage: asked for a stage when there is none (answered 1, as a save that
// needs no picker again), told of a failed write (0).
LRESULT SaveDocument(HWND window, bool tellSaved) {
    if (StageMissing()) {
        MessageBoxA(window, kSetStageData, kGameCaption, MB_ICONEXCLAMATION);
        return 1;
    }
    if (!WriteStage()) {
        ShowFileMessage(window, kCouldNotWrite, TheEditorDocument.title);
        return 0;
    }
    ForgetEdits();
    if (tellSaved) ShowFileMessage(window, "Save OK!", TheEditorDocument.title);
    return 1;
}

LRESULT SaveStageAs(HWND window) {
    if (!ShowSaveStageDialog(window, TheEditorDocument.path, TheEditorDocument.title)) return 0;
    SetEditorTitle(window, TheEditorDocument.title);
    return SaveDocument(window, false);
}

LRESULT SaveStage(HWND window) {
    if (!TheEditorDocument.path[0]) return SaveStageAs(window);
    return SaveDocument(window, true);
}

// The picked stage file read whole, or only its main file and texts. What would not read (the
// whole set for Open, the main file for Read data) is refused before the stage in hand is touched:
// that stage, its name and its edits stay. A load that still fails part-way leaves no document.
void ReadDocument(HWND window, bool wholeStage) {
    char keptPath[sizeof TheEditorDocument.path];
    char keptTitle[sizeof TheEditorDocument.title];
    std::memcpy(keptPath, TheEditorDocument.path, sizeof keptPath);
    std::memcpy(keptTitle, TheEditorDocument.title, sizeof keptTitle);
    if (!ShowOpenStageDialog(window, TheEditorDocument.path, TheEditorDocument.title)) {
        SetEditorTitle(window, TheEditorDocument.title);
        return;
    }
    TemplateTables* tables = Tables();
    const char* path = TheEditorDocument.path;
    // Open reads back the map its Save writes, the set's own. The first stages' shared map is
    // chosen by the stage number in hand, which is the number of whatever was read before: after
    // Read data of such a stage, Open would show another folder's map in place of the set's.
    GameController* c = TheGameController;
    const uint8_t numberInHand = c ? c->campaignStage : 0;
    if (c && wholeStage && EditorStageHasOwnMap(path)) c->campaignStage = 0;
    // Both read over the stage in hand. A save of its folder that failed has its old set put back
    // first; while the disk refuses that for this stage's files, they are not read, since they may
    // be half the new set. The leftover that holds them is named, so that the stage maker is not
    // left guessing at a hidden file.
    const StageSetHold hold = tables ? StageSetHeldBy(path) : StageSetHold{};
    if (tables && (!hold.leftover.empty() ||
                   !(wholeStage ? EditorStageReadsWhole(path) : EditorStageMainFileReads(path)))) {
        NoteStageSetHold(hold, __LINE__);
        ShowFileMessage(window, kCouldNotRead, TheEditorDocument.title, StageSetHoldAdvice(hold));
        std::memcpy(TheEditorDocument.path, keptPath, sizeof keptPath);
        std::memcpy(TheEditorDocument.title, keptTitle, sizeof keptTitle);
        if (c) c->campaignStage = numberInHand;
        SetEditorTitle(window, TheEditorDocument.title);
        return;
    }
    ReleaseStageViews();
    if (!tables || !(wholeStage ? tables->LoadStage(path, 0) : tables->ReloadStageTexts(path))) {
        ShowFileMessage(window, kCouldNotRead, TheEditorDocument.title);
        ForgetDocument();
    }
    // Read data lets the ground go: the minimap, which draws nothing without it, lets go of its picture.
    if (TheBattleMap && !TheBattleMap->HasCells()) ForgetMinimapPicture(true);
    SetEditorTitle(window, TheEditorDocument.title);
    ForgetEdits();
}

void ReadMap(HWND window) {
    // The picked map goes to the tool view, which takes no map file: the document
    // stays.
    char path[sizeof TheEditorDocument.path];
    char title[sizeof TheEditorDocument.title];
    std::memcpy(path, TheEditorDocument.path, sizeof path);
    std::memcpy(title, TheEditorDocument.title, sizeof title);
    ShowOpenStageDialog(window, TheEditorDocument.path, TheEditorDocument.title);
    std::memcpy(TheEditorDocument.path, path, sizeof path);
    std::memcpy(TheEditorDocument.title, title, sizeof title);
    // The stage in hand is not touched: its edits stay unsaved.
}

// Every command that throws the stage away comes here; its edits go with it, asked about first.
void ClearScenario() {
    ReleaseStageViews();
    if (ScenarioData* s = Scenario()) s->Clear();
    ForgetEdits();
}

void EnsureMapView() {
    GameController* c = TheGameController;
    if (c && !c->gameScreen) c->gameScreen = new MapView;
}

// A blank map of the size (the battle map's own when none was asked for),
// kingdom 0 chosen, the object tables empty.
void MakeEmptyMap(const MapSizeFrame& size) {
    if (!TheBattleMap) return;
    // A typed size too large for memory keeps the map's own size.
    if (size.width > 0 && size.height > 0 &&
        int64_t(size.width) * size.height <= StageEditor::kMaxEditingCells)
        TheBattleMap->SetCells(std::make_unique<MapCell[]>(size_t(size.width) * size_t(size.height)),
                               size.width, size.height);
    TheBattleMap->AllocGrid();
    // New stage has let the old ground go: a map without ground would leave every frame's pointer
    // drawn on the view, so the map keeps its own size, blank.
    if (!TheBattleMap->HasCells() && TheBattleMap->width > 0 && TheBattleMap->rows > 0 &&
        int64_t(TheBattleMap->width) * TheBattleMap->rows <= StageEditor::kMaxEditingCells)
        TheBattleMap->SetCells(
            std::make_unique<MapCell[]>(size_t(TheBattleMap->width) * size_t(TheBattleMap->rows)),
            TheBattleMap->width, TheBattleMap->rows);
    if (TheStageEditor) TheStageEditor->selectedKingdom = 0;
    ClearBattleMapTables();
    // The minimap's pictures came with the old map's file; a blank map has none to show.
    ForgetMinimapPicture(false);
    // The view shows the new map from its corner, not the picture of the map it replaced.
    if (MapView* v = TheGameController ? TheGameController->gameScreen : nullptr) {
        if (TheBattleMap->HasCells()) v->SetView(0, 0, TheBattleMap->width, TheBattleMap->rows);
        v->SetViewOrigin(0, 0);
        v->Redraw();
    }
}

// The size the New dialog asked for; the minimap frame follows it.
MapSizeFrame TakeNewMapSize(int command) {
    StageEditor* e = TheStageEditor;
    if (!e) return {};
    const MapSizeFrame size = MapSizeFromPages(e->newWidth, e->newHeight, command == kCmdNewMap);
    e->minimapLeft = size.left;
    e->minimapRight = size.right;
    e->minimapTop = size.top;
    e->minimapBottom = size.bottom;
    return size;
}

void NewStage(HWND window) {
    StageEditor* e = TheStageEditor;
    if (!e) return;
    e->newWidth = 0;
    e->newHeight = 0;
    RunDialog(window, "IDD_MAPXY", kCmdNewStage);
    const MapSizeFrame size = TakeNewMapSize(kCmdNewStage);
    // The old stage and its edits go only once a new size was given: a cancelled or empty
    // dialog leaves them as they were.
    if (!e->toolView || size.width <= 0 || size.height <= 0) return;
    if (TheGameController && TheGameController->gameScreen) TheGameController->gameScreen->FreeMapCells();
    ClearScenario(); // detaches the stage from the battle map first
    MakeEmptyMap(size);
}

void NewMap(HWND window) {
    MapSizeFrame size;
    if (StageEditor* e = TheStageEditor) {
        e->newWidth = 0;
        e->newHeight = 0;
        // Cancel leaves the stage and its edits as they were; only an answered dialog clears them.
        if (RunDialog(window, "IDD_MAPXY", kCmdNewStage) != IDOK) return;
        size = TakeNewMapSize(kCmdNewMap);
    }
    ClearScenario();
    EnsureMapView();
    MakeEmptyMap(size);
}

void Foundation(HWND window) {
    StageEditor* e = TheStageEditor;
    if (!e) return;
    e->dialogAccepted = 0;
    RunDialog(window, "IDD_BASE", kCmdFoundation);
    if (!e->dialogAccepted) return;
    e->FillMapRandom();
    NoteMapEdit();
}

void Resize(HWND window) {
    StageEditor* e = TheStageEditor;
    if (!e) return;
    e->dialogAccepted = 0;
    e->newWidth = 0;
    e->newHeight = 0;
    RunDialog(window, "IDD_RESIZE", kCmdResize);
    if (!e->dialogAccepted) return;
    ClearScenario();
    EnsureMapView();
    e->Command();
}

void TroopsOnMap(HWND window) {
    if (!TheBattleMap || !TheStageEditor) return;
    const int index = TheStageEditor->selectedKingdom;
    if (index < 0 || index > BattleMap::kSides) return;
    Kingdom* k = TheBattleMap->kingdomTable[index];
    if (!k) return;
    TroopsOnMapList.RemoveAll();
    for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next()) {
        const Troop* t = reinterpret_cast<const Troop*>(v);
        switch (t->state) {
        case 1:
        case 3:
        case 8:
        case 9:
        case 14:
        case 18:
            if (t->officer) TroopsOnMapList.Add(reinterpret_cast<uintptr_t>(t->officer));
            break;
        default:
            break;
        }
    }
    OpenTableIfNotEmpty(window, 102, TroopsOnMapList, Scenario());
}

} // namespace

void InitStageFileDialog(HWND owner) {
    FileDialog = OPENFILENAMEA{};
    FileDialog.owner = owner;
    FileDialog.filter = kFilter;
    FileDialog.filterIndex = 0;
    FileDialog.defaultExtension = "txt";
}

namespace {
BOOL ShowStageDialog(HWND owner, char* path, char* title, bool save) {
    FileDialog.owner = owner;
    FileDialog.file = path;
    FileDialog.maxFile = 260;
    FileDialog.fileTitle = title;
    FileDialog.maxFileTitle = 260;
    FileDialog.flags = save ? OFN_OVERWRITEPROMPT : (OFN_HIDEREADONLY | OFN_CREATEPROMPT);
    if (!FileDialog.filter) InitStageFileDialog(owner);
    return save ? GetSaveFileNameA(&FileDialog) : GetOpenFileNameA(&FileDialog);
}
} // namespace

BOOL ShowOpenStageDialog(HWND owner, char* path, char* title) {
    return ShowStageDialog(owner, path, title, false);
}

BOOL ShowSaveStageDialog(HWND owner, char* path, char* title) {
    return ShowStageDialog(owner, path, title, true);
}

void ShowFileMessage(HWND owner, const char* format, const char* title, const std::string& why) {
    char text[600];
    std::snprintf(text, sizeof text, format, title && *title ? title : kUntitled);
    const std::string shown = why.empty() ? std::string(text) : std::string(text) + "\n" + why;
    MessageBoxA(owner, shown.c_str(), kToolsCaption, MB_ICONEXCLAMATION);
}

bool EditorMayClose(HWND window) {
    // Told to end (the desktop logs out, the run's frame limit), or closed by a script where no
    // person could answer the question: the program ends, and no file is written that nobody
    // asked for, the question included.
    const bool told = SessionEnding();
    if (told || !SomeoneAnswersBoxes()) {
        if (DocumentModified())
            std::fprintf(stderr, "[%s] Changes in %s not saved: %s\n", kToolsCaption,
                         TheEditorDocument.title[0] ? TheEditorDocument.title : kUntitled,
                         told ? "the program was told to end" : "nobody is there to answer");
        return true;
    }
    return Guarded(window);
}

void NoteEditorMapEdit() {
    NoteMapEdit();
}

int AskSaveDocument(HWND owner, const char* title) {
    char text[600];
    std::snprintf(text, sizeof text, "Save current changes in %s?", title && *title ? title : kUntitled);
    int answer = MessageBoxA(owner, text, kToolsCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES && !SendMessageA(owner, WM_COMMAND, kCmdSave, 0)) answer = IDCANCEL;
    return answer;
}

LRESULT RunEditorCommand(HWND window, int commandId) {
    ScenarioData* s = Scenario();
    switch (commandId) {
    case kCmdAbout:
        if (TheStageEditor) TheStageEditor->dialogCommand = kCmdAbout;
        DialogBoxParamA("IDD_ABOUT", window, EditorDialogProc, 0);
        return 0;
    case kCmdOpen:
        if (!EditModeAllows() || !Guarded(window)) return 0;
        ReadDocument(window, true);
        return 0;
    case kCmdSave:
        if (!EditModeAllows()) return 0;
        return SaveStage(window);
    case kCmdSaveAs:
        if (!EditModeAllows()) return 0;
        return SaveStageAs(window);
    case kCmdSoldierTypes:
        if (s) OpenTable(window, 104, &s->soldierTypes, s);
        return 0;
    case kCmdExit:
        SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case kCmdCityTable:
        if (s) OpenTableIfNotEmpty(window, 100, s->stageCities, s);
        return 0;
    case kCmdOfficerTable:
        if (s) OpenTableIfNotEmpty(window, 102, s->stageGenerals, s);
        return 0;
    case kCmdNewStage:
        if (!EditModeAllows() || !Guarded(window)) return 0;
        NewStage(window);
        return 0;
    case kCmdStageSettings:
        if (s) OpenTable(window, 0, &s->stageRecords, s);
        return 0;
    case kCmdOfficerTemplates:
        if (s) OpenTable(window, 102, &s->generalTemplates, s);
        return 0;
    case kCmdCityTemplates:
        if (s) OpenTable(window, 103, &s->cityTemplates, s);
        return 0;
    case kCmdFoundation:
        Foundation(window);
        return 0;
    case kCmdResize:
        // A resize throws the stage away as New does.
        if (!Guarded(window)) return 0;
        Resize(window);
        return 0;
    case kCmdNewMap:
        if (!EditModeAllows() || !Guarded(window)) return 0;
        NewMap(window);
        return 0;
    case kCmdReadData:
        // Read data replaces the stage's records as Open does.
        if (!Guarded(window)) return 0;
        ReadDocument(window, false);
        return 0;
    case kCmdReadMap:
        if (!EditModeAllows() || !Guarded(window)) return 0;
        ReadMap(window);
        return 0;
    case kCmdSkills:
        if (s) OpenTable(window, 105, &s->skills, s);
        return 0;
    case kCmdSelectedSoldiers:
        if (s) OpenTableIfNotEmpty(window, 102, s->selectedGenerals, s);
        return 0;
    case kCmdTroopsOnMap:
        TroopsOnMap(window);
        return 0;
    case kCmdEvents:
        if (Zu_StageSet* stage = TheBattleMap ? TheBattleMap->stageSet : nullptr)
            if (stage->events) OpenTable(window, 106, stage->events, stage);
        return 0;
    case kCmdTalkTexts:
        if (TemplateTables* tables = Tables()) tables->LoadTalkTexts();
        return 0;
    case kCmdItems:
        if (s) OpenTable(window, 107, &s->items, s);
        return 0;
    default:
        // 40002, 40006-40008, 40019, 40028-40031 and the save of cells (the tool
        // view keeps no cell file) do nothing.
        return 0;
    }
}
