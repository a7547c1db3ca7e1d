/*
 * Runs the campaign's act and stage choice windows. HeroWindow marks one of three act buttons and
 * reports the choice through the controller's heroChoice. ActSelectWindow lists the current act's
 * stage titles from the age records and enables rows by the won flags in the controller's stage
 * records. It moves a shared skill-effect marker beside the marked row and reports a stage through
 * actChoice and an option through actOption. Its restart button opens a yes/no question, and
 * confirming it clears the act's won flags and rebuilds the list.
 */
#include "Program/CampaignWindows.h"
#include "records/AgeTable.h"
#include "troops/SoldierTypesSeen.h"

#include "Program/CodeLine.h"
#include "Program/GameController.h"
#include "Program/SceneMachine.h"
#include "Program/SoundEffects.h"
#include "engine/LinkList.h"
#include "engine/Rect.h"
#include "engine/ResourceStore.h"
#include "gui/GuiPanel.h"
#include "gui/RootWidget.h"
#include "windows/main/YesNoWindow.h"
#include "world/Zu_SkillEffect.h"

#include <algorithm>
#include <cstring>

// Null until MoveMarker makes one; the act window's constructor resets it and its destructor
// deletes it.
Zu_SkillEffect* ActSelectionMarker = nullptr;

// "重新開始第一幕戰役將刪除之前所有的進度，確定嗎？" and the same for the second and third act.
const char* const ActRestartTexts[3] = {
    "\xad\xab\xb7\x73\xb6\x7d\xa9\x6c\xb2\xc4\xa4\x40\xb9\xf5\xbe\xd4\xa7\xd0\xb1\x4e\xa7\x52\xb0\xa3\xa4\xa7"
    "\xab"
    "\x65\xa9\xd2\xa6\xb3\xaa\xba\xb6\x69\xab\xd7\xa1\x41\xbd\x54\xa9\x77\xb6\xdc\xa1\x48",
    "\xad\xab\xb7\x73\xb6\x7d\xa9\x6c\xb2\xc4\xa4\x47\xb9\xf5\xbe\xd4\xa7\xd0\xb1\x4e\xa7\x52\xb0\xa3\xa4\xa7"
    "\xab"
    "\x65\xa9\xd2\xa6\xb3\xaa\xba\xb6\x69\xab\xd7\xa1\x41\xbd\x54\xa9\x77\xb6\xdc\xa1\x48",
    "\xad\xab\xb7\x73\xb6\x7d\xa9\x6c\xb2\xc4\xa4\x54\xb9\xf5\xbe\xd4\xa7\xd0\xb1\x4e\xa7\x52\xb0\xa3\xa4\xa7"
    "\xab"
    "\x65\xa9\xd2\xa6\xb3\xaa\xba\xb6\x69\xab\xd7\xa1\x41\xbd\x54\xa9\x77\xb6\xdc\xa1\x48",
};

namespace {

constexpr int kRecordSize = static_cast<int>(kAgeBlockBytes);
// A stage title begins at byte 4 of the record.
constexpr int kTitleOffset = 4;

// The records of an act's stages start at this stage number.
int32_t RecordBase(int32_t actIndex) {
    // Each act spans twelve stage numbers: act 0 starts at 11, act 1 at 23 and act 2 at 35.
    return actIndex * 12 + 11;
}

// A missing controller or an out-of-range stage counts as not won.
bool Won(int32_t stage) {
    return TheGameController && stage >= 0 && stage < StageRecordCount &&
           TheGameController->stageRecords[stage].won != 0;
}

} // namespace

std::string StageTitle(int32_t stage) {
    const uint8_t* record = AgeBlock(stage);
    if (!record) return std::string();
    const char* text = reinterpret_cast<const char*>(record + kTitleOffset);
    // strnlen keeps the read inside the record when the title fills it without a terminator.
    return std::string(text, strnlen(text, kRecordSize - kTitleOffset));
}

// The game kind is reset, and the act the controller last had is pressed and disabled as the
// marked one. Without a controller act 0 is marked.
HeroWindow::HeroWindow(Widget* root) : ScreenWindow("Hero.gui", root, nullptr) {
    if (TheGameController) {
        TheGameController->gameKind = 0;
        markedAct = TheGameController->actIndex;
    }
    if (Widget* b = Control(0x100 + markedAct)) {
        ShowButtonPressed(b);
        b->enabled = 0;
    }
    AddToDrawList();
}

void HeroWindow::OnControlClick(Widget* control, Point*) {
    GameController* c = TheGameController;
    if (!control || !c) return;
    // Ids 0x100..0x104 are handled: 0..2 are the acts, 3 reports -2 and 4 reports the marked act.
    const int n = static_cast<int16_t>(control->id) - 0x100;
    if (n < 0 || n > 4) return;
    PlaySoundEffect(1);
    if (n <= 2) {
        // A single click only moves the mark: the old button is restored and enabled, and the new
        // one pressed and disabled. A double click reports the act at once and resets the click
        // count.
        if (c->clickCount < 2) {
            if (Widget* old = Control(0x100 + markedAct)) {
                ShowButtonNormal(old);
                old->enabled = 1;
            }
            markedAct = n;
            ShowButtonPressed(control);
            control->enabled = 0;
        } else {
            c->clickCount = 0;
            markedAct = n;
            c->heroChoice = static_cast<int8_t>(n);
        }
    } else if (n == 3) {
        c->heroChoice = -2;
    } else {
        c->heroChoice = static_cast<int8_t>(markedAct);
    }
}

ActSelectWindow::ActSelectWindow(Widget* root, const char* layoutFile)
    : ScreenWindow(layoutFile, root, nullptr) {
    // The old pointer is dropped; MoveMarker makes a new marker when ShowStageList runs.
    ActSelectionMarker = nullptr;
    SoldierTypesSeen().Clear();
    if (TheGameController) TheGameController->gameKind = 0;
    // The option chosen before stays in force from one stage to the next: it is the one shown.
    const int option = TheGameController ? std::min<int>(TheGameController->actOption, 2) : 1;
    for (int n = 0; n < 3; ++n)
        SetButtonState(Control(0x103 + n), 1, n == option ? 1 : 0, 0x107);
    ShowStageList();
    AddToDrawList();
}

ActSelectWindow::~ActSelectWindow() {
    // The global is cleared before deletion so that it never points at a freed marker.
    Zu_SkillEffect* marker = ActSelectionMarker;
    ActSelectionMarker = nullptr;
    if (!marker) return;
    // The marker leaves the effect list; when the list is gone or no longer holds it, the store
    // has deleted it with the rest of its effects.
    LinkList* list = TheResourceStore ? TheResourceStore->firstEffects : nullptr;
    // A listed marker is deleted here only after it is removed from the list. If the list is gone
    // or lacks it, the store has already deleted it. An unlisted marker is always deleted here.
    if (markerListed && !(list && list->RemoveValue(reinterpret_cast<uintptr_t>(marker)))) return;
    marker->list = nullptr;
    delete marker;
}

void ActSelectWindow::DrawRow(int n, bool marked) {
    const std::string title = StageTitle(recordBase + n);
    // A marked row uses 255, 0, 0 instead of 255, 255, 128.
    labels.SetText(Control(0x200 + n), 255, marked ? 0 : 255, marked ? 0 : 128, 16, 0, title);
}

void ActSelectWindow::MoveMarker() {
    // Rows are 28 pixels apart from 116, so stage 3 puts the marker at y = 200, always at x = 26.
    const int32_t y = markedStage * 28 + 116;
    if (!ActSelectionMarker) {
        ActSelectionMarker = new Zu_SkillEffect(0, 29, 26, y);
        // Whether construction put the marker in a list decides how the destructor frees it.
        markerListed = ActSelectionMarker->list != nullptr;
    } else {
        ActSelectionMarker->x = 26;
        ActSelectionMarker->y = y;
    }
}

void ActSelectWindow::ShowStageList() {
    GameController* c = TheGameController;
    const int32_t act = c ? c->actIndex : 0;
    recordBase = RecordBase(act);
    stages = ActStageCount(act);
    // The won flag sits at offset 12 of the record, where the records are written.
    int count = 0;
    // count is every won record among the twelve, even past the act's real stage count.
    for (int n = 0; n < kStages; ++n)
        if (Won(recordBase + n)) ++count;
    // An act is over once every stage it has is won, though the folder holds fewer than twelve:
    // no row is offered for a stage that is not there.
    bool finished = true;
    for (int n = 0; n < stages; ++n)
        if (!Won(recordBase + n)) finished = false;
    // 100 marks a finished act, which never equals a real win count.
    if (finished) count = 100;
    const bool open = AllStagesOpen != 0;
    // Locked, only won rows and the next one are enabled: 3 wins out of 12 stages give next = 3,
    // four rows shown and the marker on row 3. next never passes the last stage.
    if (!open && count != 100) {
        const int next = std::min(count, stages - 1);
        for (int n = 0; n < kStages; ++n)
            if (Widget* label = Control(0x200 + n))
                label->enabled = n < stages && (Won(recordBase + n) || n == next) ? 1 : 0;
        shownRows = next + 1;
        markedStage = static_cast<int8_t>(next);
    } else {
        for (int n = 0; n < kStages; ++n)
            if (Widget* label = Control(0x200 + n)) label->enabled = n < stages ? 1 : 0;
        shownRows = stages;
        // Open or finished, the previous stage choice is marked if it is in range, otherwise row
        // 0.
        markedStage = static_cast<int8_t>(c && c->actChoice >= 0 && c->actChoice < stages ? c->actChoice : 0);
    }
    for (int n = 0; n < shownRows; ++n)
        DrawRow(n, false);
    // The marked row is redrawn over its plain drawing.
    DrawRow(markedStage, true);
    MoveMarker();
}

void ActSelectWindow::OnControlPress(Widget* control, Point*) {
    GameController* c = TheGameController;
    if (!control || !c) return;
    const int n = static_cast<int16_t>(control->id) - 0x200;
    // Only the labels of the act's stages choose a stage.
    if (n < 0 || n >= stages) return;
    if (n != markedStage) DrawRow(markedStage, false);
    markedStage = static_cast<int8_t>(n);
    MoveMarker();
    DrawRow(n, true);
    // A second click in the double-click count commits the stage as the choice.
    if (c->clickCount > 1) {
        c->clickCount = 0;
        c->actChoice = static_cast<int8_t>(n);
    }
}

void ActSelectWindow::OnControlClick(Widget* control, Point*) {
    GameController* c = TheGameController;
    if (!control || !c) return;
    const int n = static_cast<int16_t>(control->id) - 0x100;
    // 0 reports -2, 1 reports the marked stage, 2 asks about a restart, and 3..5 set options 0..2.
    switch (n) {
    case 0:
        PlaySoundEffect(1);
        c->actChoice = -2;
        break;
    case 1:
        PlaySoundEffect(1);
        c->actChoice = markedStage;
        break;
    case 2: {
        // The panel stays disabled while the question is open; OnNotify enables it again.
        if (panel) panel->enabled = 0;
        PlaySoundEffect(1);
        // An act index out of range uses the first act's text.
        const int act = c->actIndex >= 0 && c->actIndex <= 2 ? c->actIndex : 0;
        question = new YesNoWindow(TheRootWidget, this, ActRestartTexts[act]);
        break;
    }
    case 3:
    case 4:
    case 5:
        PlaySoundEffect(1);
        c->actOption = static_cast<uint8_t>(n - 3);
        break;
    default:
        break;
    }
}

void ActSelectWindow::OnNotify(Window* sender, int code) {
    // Only the restart question's answer is handled.
    if (!sender || sender != question) return;
    GameController* c = TheGameController;
    // Code 0 confirms the restart: the act's in-range won flags are cleared and written, the rows
    // cleared and the list rebuilt, which locks the act back to its first stage unless all stages
    // are open.
    if (code == 0 && c) {
        for (int n = 0; n < kStages; ++n)
            if (recordBase + n < StageRecordCount) c->stageRecords[recordBase + n].won = 0;
        c->WriteStageRecords();
        for (int n = 0; n < kStages; ++n)
            ClearLabel(Control(0x200 + n));
        ShowStageList();
    }
    if (panel) panel->enabled = 1;
    Window* q = question;
    question = nullptr;
    // The question closes itself and is deleted once the current message is over.
    q->Close(1);
}
