/*
 * Runs the battle screen one quarter per call. RunBattleFrame cycles battlePhase through four
 * quarters: drawing and scrolling the view, stepping the world, restarting music and drawing
 * objects, and drawing the overlay and presenting, so one full frame takes four calls. After every
 * quarter, the unit panel and the keep's command panel drop the troops that have left their lists.
 * ScrollView moves the view one step, or a whole view with Ctrl, and keeps viewLeft through
 * viewBottom for the next edge test. RevealMap lights every cell and marks every city of the
 * stage. The quarters share globals such as TheScreenSettings, TheBattleMap and TheResourceStore,
 * and skip their work when one of them is absent.
 */
#include "Program/BattleFrame.h"

#include "Program/BannerWindow.h"
#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/GameRules.h"
#include "Program/ScreenSettings.h"
#include "Program/SoundEffects.h"
#include "Program/StageCalendar.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "Program/VictoryDefeat.h"
#include "engine/AviClipManager.h"
#include "engine/DisplayDevice.h"
#include "engine/MusicPlayer.h"
#include "engine/ResourceStore.h"
#include "events/EventManager.h"
#include "events/SpeechBox.h"
#include "gui/GuiMessage.h"
#include "gui/InputQueue.h"
#include "gui/MouseCursor.h"
#include "gui/Window.h"
#include "platform/CRand.h"
#include "platform/Window.h"
#include "records/City.h"
#include "records/InfoText.h"
#include "records/Kingdom.h"
#include "records/StageEditor.h"
#include "windows/Win04Window.h"
#include "windows/WindowHosts.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win98Window.h"
#include "windows/unit/Win05Window.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <algorithm>

// The world-update period used when the game is networked, in place of the period the speed
// setting gives.
int16_t BattleStepThreshold = 13;
// While nonzero, ScrollView drops every scroll request.
int32_t ScrollLockWord = 0;

// ObjectsQuarter picks one of these tracks at random whenever the battle music has stopped.
const char* const BattleMusicTracks[7] = {"Track01.mp3", "Track02.mp3", "Track03.mp3", "Track04.mp3",
                                          "Track05.mp3", "Track06.mp3", "Track07.mp3"};

namespace {
constexpr int kViewColumns = MapView::kViewColumns;
constexpr int kViewRows = MapView::kViewRows;
// The begin picture is drawn this many overlay quarters, which is about four times as many battle
// frame calls, before it is freed.
constexpr int kBeginDrawings = 50;

bool MapCovered() {
    // When both the page panel and the command panel are open, the map is covered: neither the
    // view nor the objects are drawn, though effects still step.
    return TheWin99 && TheWin99->pagePanel && TheWin98 && TheWin98->commandPanel;
}

bool EditorViewOn() {
    return TheScreenSettings && TheScreenSettings->editorKeys;
}

// The cursor gets the frame message, and the one input record it queues is dropped unrouted.
void FeedAndDropCursorMessage(uint32_t message) {
    if (TheMouseCursor) TheMouseCursor->OnMouseMessage(message);
    // Take removes the queued record and the delete frees it, so the scroll's mouse message never
    // reaches a window.
    if (TheGuiMessageQueue) delete TheGuiMessageQueue->Take();
}

// The terrain and, in the editor, the outlines of the stage's areas. A stage read without its
// map (Read data) leaves the editor no ground to draw: the view is cleared instead, so that nothing
// of what went (a closed panel, the pointer's last places) stays on it.
void DrawView(GameController& c) {
    if (GameModeFlag == 0 && (!TheBattleMap || !TheBattleMap->HasCells())) ClearBackSurface();
    c.gameScreen->DrawTerrain();
    if (TheResourceStore) TheResourceStore->DrawMapMarkers();
}

void ViewQuarter(GameController& c, uint32_t message) {
    if (MapCovered()) return;
    if (!EditorViewOn()) {
        if (c.scrollRequest == 0) {
            if (c.gameScreen) DrawView(c);
            return;
        }
        if (TheScreenSettings) TheScreenSettings->runningFrameCounter = 0;
        if (c.gameScreen) {
            c.ScrollView();
            DrawView(c);
        }
        // ScrollView clears the request when it cannot move, jumps with Ctrl or meets the
        // redraw-only code. The cursor therefore gets the message only while a step-by-step scroll
        // goes on, or when there is no game screen to scroll.
        if (c.scrollRequest != 0) FeedAndDropCursorMessage(message);
        return;
    }
    // In the editor view, a scroll request goes to the stage editor's key handling instead of to
    // ScrollView.
    if (!c.editorView) return;
    if (c.scrollRequest != 0) {
        if (TheStageEditor) TheStageEditor->OnKey();
        FeedAndDropCursorMessage(message);
    }
    // The tool view draws nothing of its own: the map being edited is shown through the game's
    // view, so the editor never shows a stale picture of another screen.
    if (c.gameScreen) {
        DrawView(c);
        return;
    }
    if (TheResourceStore) TheResourceStore->DrawMapMarkers();
}

void WorldQuarter(GameController& c) {
    ScreenSettings* s = TheScreenSettings;
    // No update runs while the screen is busy, while secondCounter is nonzero, or when there is no
    // map.
    if (!s || s->busyState.load() != 0 || s->secondCounter != 0 || !TheBattleMap) return;
    const int period = c.networked ? BattleStepThreshold : GameParams().WorldUpdatePeriod(s->gameSpeed);
    // The world updates once the counter reaches the period, and the counter is reset to 0 rather
    // than reduced by the period. For example, with a period of 13 and a count of 15, one update
    // runs and the two extra counts are dropped.
    if (s->frameCounter100.load() >= period) {
        TheBattleMap->Update();
        s->frameCounter100 = 0;
    }
}

void ObjectsQuarter(GameController& c) {
    if (TheMusicStream) {
        int32_t playing = 1;
        // Music restarts only when the status call succeeds and reports that nothing is playing.
        // The next track comes from platform::rand, so it draws from the same generator the
        // autoplay seeds.
        if (TheMusicStream->getStatus(&playing) == platform::gaudio::ERR_OK && playing == 0) {
            StopBattleMusic();
            const char* track = BattleMusicTracks[platform::rand() % 7];
            PlayMusic(track, 0);
        }
    }
    // When the map is covered, the first effect list still steps but nothing is drawn; in the
    // editor view neither happens.
    if (!MapCovered()) {
        if (!EditorViewOn() && c.gameScreen) {
            if (TheResourceStore) TheResourceStore->StepFirstEffectList();
            c.gameScreen->DrawObjects();
        }
    } else if (TheResourceStore) {
        TheResourceStore->StepFirstEffectList();
    }
}

void TeamGameEnd(GameController& c) {
    Zu_StageSet* stage = CurrentStageSet();
    ScreenSettings* s = TheScreenSettings;
    // Runs only for a networked game whose result is 4 or 5, and only once: battleEnded is set
    // before the clips play, so later quarters return here at once.
    if (!c.networked || !stage || !s || (stage->result != 4 && stage->result != 5) || s->battleEnded) return;
    CloseBanner();
    s->battleEnded = 1;
    StopBattleMusic();
    // Result 5 plays the victory sound and clip and result 4 the failure ones; the matching banner
    // follows either way.
    if (stage->result == 5) {
        PlaySoundEffect(13);
        PlayAviModal(150, 136, "Victory.avi", "Victory_a.avi", 1, 1);
    } else {
        PlaySoundEffect(23);
        PlayAviModal(150, 136, "Failure.avi", "Failure_a.avi", 1, 1);
    }
    PostEndFrames = 0;
    ShowBanner(stage->result == 5 ? VictoryBannerText : DefeatBannerText, 0);
}

void OverlayQuarter(GameController& c) {
    if (TheWin01Host && TheWin01Host->GetMinimap()) TheWin01Host->GetMinimap()->DrawMiniMap();
    if (TheResourceStore) TheResourceStore->StepSecondEffectList();
    c.DrawOverlayObjects();
    ComposeObjectInfo();
    if (c.speechBox) c.speechBox->DrawSpeechPortrait();
    // The event trigger scan, then the calendar step.
    if (TheBattleMap)
        TheBattleMap->Tick();
    else
        StageCalendarStep();
    if (c.developerSurfaceToggle) MapView::LockUnlockBackSurface();
    if (BeginPicture) {
        if (TheResourceStore) TheResourceStore->DrawAniFrameBlended(BeginPicture, 150, 23);
        // Each overlay quarter draws the begin picture once and counts that drawing. At
        // kBeginDrawings the picture is freed and the count reset, ready for the next begin
        // picture.
        if (++BeginPictureCount >= kBeginDrawings) {
            FreeAniFrame(BeginPicture);
            BeginPicture = nullptr;
            BeginPictureCount = 0;
            // The battle clock starts when the begin picture ends.
            if (!c.eventManager || !c.eventManager->runnerActive) c.running = 1;
        }
    }
    if (TheMouseCursor) TheMouseCursor->Draw();
    if (c.pauseScreen.load() != 0) {
        // The picture is read on the pause's first frame only: a missing or damaged file is not
        // read again on every frame the pause lasts.
        if (++c.pauseScreen == 2 && !PausePicture && TheResourceStore)
            PausePicture = TheResourceStore->LoadAniFrame("Pause.ani", 0);
        // The pause picture is drawn over the whole frame from 0,0 on every overlay quarter the
        // pause lasts.
        if (TheResourceStore) TheResourceStore->DrawAniFrameBlended(PausePicture, 0, 0);
    }
    PresentFrame();
    // TeamGameEnd runs after the frame is presented, so the last battle picture is on screen when
    // the end clip starts.
    TeamGameEnd(c);
}

// One step towards the edge in the request's direction; false when every component of the
// direction already touches its limit.
bool CanScroll(const GameController& c, const MapView& v, int code) {
    // The edge flags come from the stored view bounds. For example, at the top edge 0x21 still
    // scrolls as long as the view is short of the right edge.
    const bool up = c.viewTop == v.scrollMinY;
    const bool left = c.viewLeft == v.scrollMinX;
    const bool right = c.viewRight >= v.scrollMaxX - 1;
    const bool down = c.viewBottom >= v.scrollMaxY;
    switch (code) {
    case 0x21:
        return !(up && right);
    case 0x22:
        return !(down && right);
    case 0x23:
        return !(down && left);
    case 0x24:
        return !(up && left);
    case 0x25:
        return !left;
    case 0x26:
        return !up;
    case 0x27:
        return !right;
    case 0x28:
        return !down;
    default:
        return false;
    }
}

void ScrollStep(MapView& v, int code) {
    switch (code) {
    case 0x21:
        return v.ScrollUpRight();
    case 0x22:
        return v.ScrollDownRight();
    case 0x23:
        return v.ScrollDownLeft();
    case 0x24:
        return v.ScrollUpLeft();
    case 0x25:
        return v.ScrollLeft();
    case 0x26:
        return v.ScrollUp();
    case 0x27:
        return v.ScrollRight();
    case 0x28:
        return v.ScrollDown();
    default:
        return;
    }
}

void DirectionOf(int code, int& dx, int& dy) {
    dx = dy = 0;
    // Gives each code's unit step, matching ScrollStep's directions: 0x21 gives 1,-1 and 0x28
    // gives 0,1, while any other code gives 0,0.
    if (code == 0x21 || code == 0x22 || code == 0x27) dx = 1;
    if (code == 0x23 || code == 0x24 || code == 0x25) dx = -1;
    if (code == 0x21 || code == 0x24 || code == 0x26) dy = -1;
    if (code == 0x22 || code == 0x23 || code == 0x28) dy = 1;
}
} // namespace

void GameController::RunBattleFrame(uint32_t message) {
    GetBackSurface();
    // leftHeldFrames counts calls, so quarters, while the left button is held.
    if (leftHeld) ++leftHeldFrames;
    if (speechBox) {
        if (TheMouseCursor) TheMouseCursor->SetShape(1);
        speechBox->TypeSpeechText();
    }
    // Each call runs one quarter and moves on to the next; any phase above 2 runs the overlay and
    // wraps back to 0.
    switch (battlePhase) {
    case 0:
        ViewQuarter(*this, message);
        battlePhase = 1;
        break;
    case 1:
        WorldQuarter(*this);
        battlePhase = 2;
        break;
    case 2:
        ObjectsQuarter(*this);
        battlePhase = 3;
        break;
    default:
        OverlayQuarter(*this);
        battlePhase = 0;
        break;
    }
    // The world and the player's orders move troops in and out of the listed cities and the
    // selection; the unit panel lets go of those that left, the keep's panel of a led troop gone.
    if (Win05Window* units = UnitPanel()) units->FollowList();
    if (TheWin98 && TheWin98->command) TheWin98->command->FollowLeader();
}

void GameController::ScrollView() {
    // While secondCounter is nonzero, the request is kept rather than cleared, so it runs on a
    // later call.
    if (TheScreenSettings && TheScreenSettings->secondCounter) return;
    if (ScrollLockWord || !gameScreen) {
        scrollRequest = 0;
        return;
    }
    MapView& v = *gameScreen;
    const int code = scrollRequest;
    const bool ctrl = (platform::GetKeyState(platform::VK_CONTROL) & 0x8000) != 0;
    // With Ctrl held and GameModeFlag at 0, a request jumps a whole view in its direction instead
    // of a single step.
    if (GameModeFlag == 0 && ctrl && code != 0x7777) {
        int dx, dy;
        DirectionOf(code, dx, dy);
        int32_t x = v.viewX, y = v.viewY;
        if (CanScroll(*this, v, code)) {
            x += dx * kViewColumns;
            y += dy * kViewRows;
        }
        // The upper bound is kept at 0 or more so that std::clamp gets lo <= hi on a map smaller
        // than one view; such a map pins the origin at 0.
        x = std::clamp(x, 0, std::max(0, v.scrollMaxX - kViewColumns));
        y = std::clamp(y, 0, std::max(0, v.scrollMaxY - kViewRows));
        v.SetViewOrigin(x, y);
        scrollRequest = 0;
        v.Redraw();
        return;
    }
    // The code 0x7777 only redraws the view and does not move it.
    if (code == 0x7777) {
        scrollRequest = 0;
        v.Redraw();
        return;
    }
    if (!CanScroll(*this, v, code)) {
        scrollRequest = 0;
        return;
    }
    ScrollStep(v, code);
    // viewRight and viewBottom are derived from the new origin plus the view size; CanScroll reads
    // all four on the next request.
    viewLeft = v.viewX;
    viewTop = v.viewY;
    viewRight = viewLeft + kViewColumns;
    viewBottom = viewTop + kViewRows;
    if (scrollRequest != 0 && auxPanel) auxPanel->drawByte = 0;
}

void GameController::RevealMap() {
    if (!TheBattleMap || !TheBattleMap->HasCells()) return;
    // mapRevealed is set even without a game screen; the cell loop runs only when there is a
    // screen to plot on.
    mapRevealed = 1;
    if (gameScreen) {
        BattleMap& map = *TheBattleMap;
        for (int32_t y = 0; y < map.rows; ++y)
            for (int32_t x = 0; x < map.width; ++x) {
                // Every cell gets a sightCount of 2 and has its minimap point plotted.
                map.CellAt(x, y)->sightCount = 2;
                gameScreen->PlotMinimap(x, y, 1);
            }
    }
    if (Zu_StageSet* stage = CurrentStageSet(); stage && stage->kingdoms)
        for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
            for (City* city : ListValues<City>(k->cities)) {
                city->markedCity = 1;
                if (gameScreen) gameScreen->MarkObjectCell(city, 0);
            }
    // groupTargetA, when set, is marked after every city, and with 1 rather than 0.
    if (groupTargetA && gameScreen) gameScreen->MarkObjectCell(static_cast<City*>(groupTargetA), 1);
    if (gameScreen) gameScreen->Redraw();
}

bool HasCellObjects() {
    const BattleMap* map = TheBattleMap;
    if (!map || !map->cellObjects) return false;
    // Scans the first unitGridCount entries and returns true at the first non-null one.
    for (int32_t i = 0; i < map->unitGridCount; ++i)
        if (map->cellObjects[i]) return true;
    return false;
}
