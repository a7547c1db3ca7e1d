/*
 * Turns typed characters into game, editor and developer hot keys for the controller. OnChar hands
 * each character to the code line first, and goes on only when the code line is closed and the
 * controller is in mode 1. While the pause screen is up, it swallows every key except P. After
 * that come the game-mode panel keys, then a set that runs with developer keys at 1 or outside
 * game mode, and last a developer-only set. The developer set covers brushes, troop markers, troop
 * state cycling, blank events and forced stage results. The helpers above OnChar read and write
 * shared globals such as TheStageEditor, TheScreenSettings and the current stage set.
 */
#include "Program/GameController.h"
#include "windows/city/Win98Window.h"

#include "Program/CodeLine.h"
#include "Program/EditorCommands.h"
#include "Program/GameParameters.h"
#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "gui/MouseCursor.h"
#include "net/CityValueCommand.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/EditorKeyTarget.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/StageEditor.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/WindowHosts.h"
#include "windows/main/PanelKeys.h"
#include "windows/main/Win01Window.h"
#include "windows/unit/Win05Window.h"
#include "world/BattleMap.h"
#include "world/CastleTemplate.h"
#include "world/GeneratorSources.h"
#include "world/MapView.h"

#include <algorithm>
#include <cctype>

namespace {

// Returns the selection's first entry cast back to a troop, or null when there is no selection
// list or it is empty.
Troop* FirstSelected(GameController& c) {
    if (!c.selection || c.selection->GetCount() == 0) return nullptr;
    return reinterpret_cast<Troop*>(c.selection->GetAt(0));
}

// The first field unit of the kingdom that TroopKingdom gives for the player's kingdom number, or
// null when that kingdom is missing or has no field units.
Troop* FirstFieldTroopOfPlayer() {
    Kingdom* k = TroopKingdom(PlayerKingdom());
    if (!k || k->fieldUnits.GetCount() == 0) return nullptr;
    return reinterpret_cast<Troop*>(k->fieldUnits.GetAt(0));
}

// True only when screen settings exist and their editorKeys byte is set; several developer keys
// below act differently in this view.
bool EditorView() {
    return TheScreenSettings && TheScreenSettings->editorKeys;
}

// Ends the stage at once with the result (1 victory, 2 failure).
void ForceResult(GameController& c, int32_t result) {
    if (TheMouseCursor) TheMouseCursor->SetShapeChecked(1);
    if (Zu_StageSet* stage = CurrentStageSet()) stage->result = result;
    // Without a stage set the result is not stored, but battleEnded and running are still set.
    if (TheScreenSettings) TheScreenSettings->battleEnded = 1;
    c.running = 1;
}

// Lets the current stage set judge the outcome; the R and W keys call it right after wiping out
// kingdoms.
void CheckOutcome() {
    if (Zu_StageSet* stage = CurrentStageSet()) stage->CheckOutcome();
}

// The castle template keys act only when the windowed flag and the editor view are both on.
bool WindowedEditorView() {
    return TheScreenSettings && TheScreenSettings->windowed && EditorView();
}

// Does nothing without a stage editor, so brush keys have no effect outside it.
void SetBrush(int32_t value) {
    if (TheStageEditor) TheStageEditor->brush = value;
}

// The editor's brush characters of the second set: 0 for any other character.
int32_t BrushOf(uint32_t character) {
    switch (character) {
    case '!':
        return 11;
    case '@':
        return 12;
    case '#':
        return 13;
    case '$':
        return 14;
    case '%':
        return 15;
    case '^':
        return 16;
    case '&':
        return 17;
    case '*':
        return 18;
    case '0':
        return 10;
    default:
        // Example: '3' gives 3, '0' gives 10, and a letter gives 0, which OnChar takes as no
        // brush.
        return character >= '1' && character <= '9' ? int32_t(character - '0') : 0;
    }
}

// The value is stored on the controller before SetAllTroopMarkers runs; the developer letters pass
// values 1 to 8.
void MarkAllTroops(GameController& c, uint8_t value) {
    c.markerValue = value;
    SetAllTroopMarkers();
}

// The next kingdom that exists after the troop's own, counting 16 round to 1.
void MoveToNextKingdom(Troop& t) {
    int32_t k = t.owner;
    for (int i = 0; i < 16; ++i) {
        // Example: owner 16 wraps to 1 and owner 3 steps to 4; an owner outside 1..16 starts again
        // at 1. The 16 tries reach every kingdom number once.
        k = k >= 16 || k < 1 ? 1 : k + 1;
        if (TroopKingdom(k)) break;
    }
    Kingdom* to = TroopKingdom(k);
    // When no other kingdom exists, the search comes back to the troop's own and nothing changes.
    if (!to || k == t.owner) return;
    Kingdom* from = TroopKingdom(t.owner);
    // The troop joins the new list only if it was found in the old one, but its owner changes
    // either way.
    if (from && from->fieldUnits.RemoveValue(reinterpret_cast<uintptr_t>(&t)))
        to->fieldUnits.Add(reinterpret_cast<uintptr_t>(&t));
    t.owner = int8_t(k);
    if (t.officer) t.officer->ownerSide = k;
}

// One step of the developer state cycle for every selected troop.
// Each selected troop takes its soldier type's values again (after the type table was edited) and
// starts its picture anew. A troop afloat keeps its sea type: changing it here would be a landing.
void ReloadSelectedKinds(GameController& c) {
    if (c.selection)
        for (int i = 0; i < c.selection->GetCount(); ++i) {
            Troop& t = *reinterpret_cast<Troop*>(c.selection->GetAt(i));
            // A nonzero overrideType passes currentType on; otherwise -1 is passed.
            if (!t.afloat) t.SetUnitType(t.overrideType != 0 ? t.currentType : -1);
        }
}

// Applies step troopStateCycle to every selected troop, then advances it from 0 through 6 and back
// to 0, so seven presses make a lap. Step 3 sets nothing, and step 6 moves the troop to the next
// existing kingdom.
void CycleTroopStates(GameController& c) {
    if (c.selection)
        for (int i = 0; i < c.selection->GetCount(); ++i) {
            Troop& t = *reinterpret_cast<Troop*>(c.selection->GetAt(i));
            switch (c.troopStateCycle) {
            case 0:
                t.state = 10;
                break;
            case 1:
                t.state = 0;
                break;
            case 2:
                t.state = 11;
                t.actionCode = 0;
                break;
            case 4:
                t.state = 10;
                t.actionCode = 14;
                break;
            case 5:
                t.state = 11;
                t.actionCode = 16;
                break;
            case 6:
                MoveToNextKingdom(t);
                break;
            default:
                break;
            }
            // The animation restarts for every troop, even on a step that changed nothing.
            t.StartActionAnimation();
        }
    c.troopStateCycle = c.troopStateCycle >= 6 ? 0 : c.troopStateCycle + 1;
}

// A blank event (id 99) with one step of command 7, for the editor to fill in.
void AddBlankEvent(Zu_StageSet* stage) {
    // Without a stage or an event list, nothing is allocated.
    if (!stage || !stage->events) return;
    auto* event = new events::EventRecord;
    // Both records are cleared before the id and the code are set, so every other field keeps what
    // ClearBlock leaves.
    event->ClearBlock();
    event->SetInt(EventLayout::kId, 99);
    auto* step = new EventStep;
    step->ClearBlock();
    step->SetInt(EventStepLayout::kCode, 7);
    // The step goes into the event before the event joins the stage's list.
    event->steps.Add(reinterpret_cast<uintptr_t>(step));
    stage->events->Add(reinterpret_cast<uintptr_t>(event));
}

// The wide view shows 40 columns and 112 rows: the tool view's origin keeps them on the map.
void ToggleWideView() {
    StageEditor* editor = TheStageEditor;
    if (!editor) return;
    // The bit flips on every press; the origin is pulled back only in the editor view, with a tool
    // view, and when the whole flag word is nonzero afterwards.
    editor->flagWord ^= StageEditor::kWideViewBit;
    EditorKeyTarget* view = editor->toolView;
    if (!EditorView() || editor->flagWord == 0 || !view) return;
    if (view->viewColumn + 40 > view->mapWidth) view->viewColumn = view->mapWidth - 40;
    if (view->viewRow + 40 > view->mapHeight) view->viewRow = view->mapHeight - 112;
    // A map narrower than the view gives a negative origin, so both values are clamped at 0.
    // Example: mapWidth 30 with viewColumn 5 gives 45 > 30, then 30 - 40 = -10, then 0.
    view->viewColumn = std::max(view->viewColumn, 0);
    view->viewRow = std::max(view->viewRow, 0);
}

} // namespace

void GameController::OnChar(uint32_t character) {
    // Nothing happens while ActiveFlag is clear, not even the code line.
    if (!ActiveFlag) return;
    OnCodeChar(character);
    // The code line sees every character first; when it is open, or mode is not 1, the hot keys
    // are skipped.
    if (TheCodeLine.open || mode != 1) return;
    // In a network battle the Enter that asks for the chat line opens it at once: the letters
    // typed right after it go into the line, not to the hot keys.
    if (networked && character == '\r')
        if (Win01Window* panel = MainPanel()) panel->OnUpdate(0, 0);
    // While paused, only P or p gets through: it clears the pause, frees the pause picture and
    // sets running.
    if (pauseScreen.load() != 0) {
        if (character != 'P' && character != 'p') return;
        pauseScreen = 0;
        FreeAniFrame(PausePicture);
        PausePicture = nullptr;
        running = 1;
        return;
    }
    // In game mode the panel keys run first; space then centres on the first selected troop, or on
    // the player's first field troop when none is selected.
    if (GameModeFlag) {
        HandlePanelChar(character);
        if (character == ' ') {
            Troop* t = FirstSelected(*this);
            CentreViewOnTroop(t ? t : FirstFieldTroopOfPlayer(), false);
        } else if ((character == 'P' || character == 'p') && !networked) {
            // The panel keys have stopped the game already; a second toggle would run it on
            // behind the pause screen.
            pauseScreen = 1;
        }
    }
    // A P that has just paused the game stops here, so no later key set sees it.
    if (pauseScreen.load() != 0) return;
    const int upper = std::toupper(static_cast<unsigned char>(character));
    // Letter keys are matched on their upper-case form. Here space centres on a selected troop
    // only, and passes null when there is none.
    if (developerKeys == 1 || GameModeFlag == 0) {
        switch (upper) {
        case ' ':
            CentreViewOnTroop(FirstSelected(*this), false);
            break;
        case '(':
            SetBrush(19);
            // Brush 19 is set whether or not the editor view is on, and the editing map's plot
            // lists are pruned.
            PruneCityPlotLists(editingMap);
            break;
        case ')':
            if (WindowedEditorView() && TheStageEditor) {
                SetBrush(20);
                TheStageEditor->castleTemplate.Load();
                ApplyTemplateCityMembers(TheStageEditor->castleTemplate);
                NoteEditorMapEdit();
            }
            break;
        case '+':
            if (WindowedEditorView() && TheStageEditor) {
                StageEditor& e = *TheStageEditor;
                LoadCastleTileSet(e.castleSource);
                e.castleTemplate.Load();
                StampCastleTemplates(e.castleTemplate, e.castleSource, editingMap);
                // The stamping used the template up.
                e.castleTemplate.Load();
                ApplyTemplateCityMembers(e.castleTemplate);
                NoteEditorMapEdit();
            }
            break;
        case '_':
            if (WindowedEditorView() && TheStageEditor) {
                TheStageEditor->castleTemplate.Load();
                ApplyTemplateCities(TheStageEditor->castleTemplate);
                NoteEditorMapEdit();
            }
            break;
        case ',':
        case '<':
            // Comma and period, with their shifted forms, reset the editing map's grid marks with
            // false and true.
            ResetGridMarks(editingMap, false);
            break;
        case '.':
        case '>':
            ResetGridMarks(editingMap, true);
            break;
        case 'D':
            if (gameScreen && selectedCity) selectedCity->ApplyUpgrade();
            break;
        case 'A':
            // Acts only when not windowed and not on an editor stage. The refresh mask 0x43 is 1 |
            // 2 | 64, the three value kinds just changed.
            if (!(TheScreenSettings && TheScreenSettings->windowed) && !editorStage && selectedCity) {
                NetCmdAddCityValue(selectedCity, 500, 1);
                NetCmdAddCityValue(selectedCity, 5000, 2);
                NetCmdAddCityValue(selectedCity, 400, 64);
                RefreshCityFields(selectedCity, 0x43);
            }
            break;
        case 'L':
            if (selection)
                for (int i = 0; i < selection->GetCount(); ++i)
                    RaiseToNextLevel(reinterpret_cast<Troop*>(selection->GetAt(i)), gameKind);
            break;
        case 'N': {
            int n = -1;
            // With no current group, the lowest group in use is found, but it is selected only if
            // it is 0 to 5.
            if (currentGroup < 0) {
                for (int g = 0; g < 10 && n < 0; ++g)
                    if (groupHeaders[g] && groupHeaders[g]->inUse) n = g;
                if (n >= 0 && n < 6 && SelectGroup(n)) FocusGroup(n);
                break;
            }
            // Steps over groups not in use, wrapping from 5 to 0; a lap finding none ends it.
            int g = currentGroup == 9 ? 0 : currentGroup + 1;
            for (int steps = 0; steps < 10 && n < 0; ++steps) {
                if (g < 10 && groupHeaders[g] && groupHeaders[g]->inUse)
                    n = g;
                else
                    g = g >= 5 ? 0 : g + 1;
            }
            if (n >= 0 && SelectGroup(n)) FocusGroup(n);
            break;
        }
        case 'Q':
            // The unit panel mode cycles 0, 1, 2, 3, 0; the panel is refreshed only outside group
            // command mode.
            unitPanelMode = uint8_t((unitPanelMode + 1) % 4);
            if (Win05Window* panel = UnitPanel(); panel && groupCommandMode == 0)
                panel->ShowUnits(selection, 0, 0, 0, 0);
            break;
        case 'R':
            // R wipes out the player's own kingdom and W every kingdom not allied to it.
            WipeOutKingdom(TroopKingdom(PlayerKingdom()));
            CheckOutcome();
            break;
        case 'S':
            // Halts are sent only while a selection is active.
            if (selectionActive && selection)
                for (int i = 0; i < selection->GetCount(); ++i)
                    NetCmdHalt(reinterpret_cast<Troop*>(selection->GetAt(i)));
            break;
        case 'W':
            WipeOutNonAlliedKingdoms();
            CheckOutcome();
            break;
        case 'Z':
            unitDisplayToggle ^= 1;
            break;
        default:
            break;
        }
    }
    // Everything below needs developer keys. A brush character ends the key here even outside the
    // editor view, where it sets nothing.
    if (developerKeys == 0) return;
    if (const int32_t brush = BrushOf(character); brush != 0) {
        if (EditorView()) SetBrush(brush);
        return;
    }
    // With developerKeys at 1, A, D, L, Q, W and Z run their action in both sets.
    switch (upper) {
    case 'A':
        MarkAllTroops(*this, 5);
        break;
    case 'C':
        if (!EditorView()) MarkAllTroops(*this, 8);
        break;
    case 'D':
        MarkAllTroops(*this, 1);
        break;
    case 'E':
        MarkAllTroops(*this, 2);
        break;
    case 'Q':
        MarkAllTroops(*this, 4);
        break;
    case 'T':
        MarkAllTroops(*this, 7);
        break;
    case 'W':
        MarkAllTroops(*this, 3);
        break;
    case 'Z':
        MarkAllTroops(*this, 6);
        break;
    case 'I':
        if (selectionActive) ReloadSelectedKinds(*this);
        break;
    case 'J':
        if (selectionActive) CycleTroopStates(*this);
        break;
    case 'K':
        // An event is added only on an editor stage, and the map is then noted as edited.
        if (editorStage) {
            AddBlankEvent(static_cast<Zu_StageSet*>(editorStage));
            NoteEditorMapEdit();
        }
        break;
    case 'V':
        ToggleWideView();
        break;
    case 'B':
        developerSurfaceToggle ^= 1;
        break;
    case 'F':
        if (!EditorView() && selection)
            for (int i = 0; i < selection->GetCount(); ++i)
                RandomRoam(reinterpret_cast<Troop*>(selection->GetAt(i)), 10, 20);
        break;
    case 'G':
        if (!EditorView()) {
            // The frame counter is zeroed, running flips, and the battle map places units with the
            // new running value.
            if (TheScreenSettings) TheScreenSettings->frameCounter100 = 0;
            running ^= 1;
            if (TheBattleMap) TheBattleMap->PlaceUnits(running);
        }
        break;
    case 'H':
        developerToggles[0] ^= 1;
        break;
    case 'M':
        developerToggles[1] ^= 1;
        break;
    case 'Y':
        developerToggles[2] ^= 1;
        break;
    case 'L':
        if (!EditorView()) ReadParameterFile();
        break;
    case 'O':
        // O forces result 1 and X forces result 2.
        ForceResult(*this, 1);
        break;
    case 'X':
        ForceResult(*this, 2);
        break;
    default:
        break;
    }
}
