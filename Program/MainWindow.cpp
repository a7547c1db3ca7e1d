/*
 * Creates the program's window, chooses a display mode and runs the frame clock that drives the
 * game controller. A multimedia timer, or under autoplay the end of each frame, posts at most one
 * FrameMessage at a time; MainWndProc turns it into GameController::Frame and routes input, socket
 * and editor messages to their handlers. CreateMainWindow must run before SetupDisplay, which uses
 * AppWindow.window. On WM_DESTROY, TearDownProgram stops the timer and deletes the global objects
 * in reverse order of construction.
 */
#include "Program/MainWindow.h"
#include "Program/NetworkAutoplay.h"

#include "Program/Autoplay.h"
#include "Program/EditorCommands.h"
#include "Program/EditorDialogs.h"
#include "Program/EditorMenu.h"
#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/Startup.h"
#include "Program/StartupHooks.h"
#include "engine/AviClipManager.h"
#include "engine/Blitter16.h"
#include "engine/DisplayDevice.h"
#include "engine/KeyedTable37.h"
#include "engine/ModalLoopState.h"
#include "engine/MusicPlayer.h"
#include "engine/NumberFont.h"
#include "engine/NumberTable.h"
#include "engine/PixelFormat.h"
#include "engine/ResourceStore.h"
#include "engine/SoundBank.h"
#include "engine/SurfaceText.h"
#include "engine/Tools.h"
#include "gui/GuiRoot.h"
#include "gui/MouseCursor.h"
#include "net/room/TcpLink.h"
#include "platform/MmTimer.h"
#include "platform/Present.h"
#include "platform/TimerPeriod.h"
#include "records/ScenarioData.h"
#include "records/StageEditor.h"
#include "world/BattleMap.h"

#include <cmath>

using namespace platform;

// Shared window state; FramePending links PostFrame to the FrameMessage handler.
AppWindowRecord AppWindow;
double FramePeriodMs = 0.0;
// 1 while the application is active, set from WM_ACTIVATEAPP.
int32_t ActiveFlag = 0;

namespace {

const char* const kClassName = "VelmoraII";

// The timer's minimum period, kept for the end of the period.
uint32_t timerPeriodMin = 1;

// Converts the client rectangle's corners to screen coordinates and hands them to AppWindow and
// the display layer; run on every move and resize.
void KeepClientRect(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    POINT a{r.left, r.top};
    POINT b{r.right, r.bottom};
    ClientToScreen(window, &a);
    ClientToScreen(window, &b);
    AppWindow.clientRect[0] = a.x;
    AppWindow.clientRect[1] = a.y;
    AppWindow.clientRect[2] = b.x;
    AppWindow.clientRect[3] = b.y;
    SetDisplayClientRect(RECT{a.x, a.y, b.x, b.y});
    SetClientOrigin(a.x, a.y);
}

// Example: lParam 0x00C80064 gives LowWord 100 and HighWord 200.
int32_t LowWord(LPARAM v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFFF);
}
int32_t HighWord(LPARAM v) {
    return static_cast<int32_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF);
}

// The compare-exchange lets only a caller that finds FramePending at 0 post, so ticks during a
// frame queue no second message; the handler clears the flag after the frame.
void PostFrame() {
    int32_t idle = 0;
    if (AppWindow.FramePending.compare_exchange_strong(idle, 1))
        PostMessage(AppWindow.window, FrameMessage, 0, 0);
}

// Under autoplay the timer's tick follows each frame at once, on the window's own thread: the
// next frame runs without a wait and the world's counters advance by one tick a frame.
void AutoplayTick() {
    // Calls the timer callback directly, so counters advance exactly once per frame.
    GameTimerProc(0, 0, 0, 0, 0);
    PostFrame();
}

} // namespace

// Windowed mode gets double clicks, the editor's "Tools" menu and an overlapped frame; otherwise a
// popup with no close box. Returns 1 on success and 0 when registering or creating fails.
int CreateMainWindow(HINSTANCE instance, int) {
    AppWindow.instance = instance;
    const bool windowed = TheScreenSettings && TheScreenSettings->windowed;
    WNDCLASSA wc;
    wc.style = windowed ? CS_DBLCLKS : (CS_VREDRAW | CS_HREDRAW | CS_NOCLOSE);
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = nullptr; // resource 122
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr; // black
    wc.lpszMenuName = windowed ? "Tools" : kClassName;
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) return 0;
    const int width = TheScreenSettings ? TheScreenSettings->screenWidth : 800;
    const int height = TheScreenSettings ? TheScreenSettings->screenHeight : 600;
    HWND w = windowed ? CreateWindowExA(WS_EX_APPWINDOW, kClassName, kClassName, WS_OVERLAPPEDWINDOW, 0, 0,
                                        width, height, nullptr, nullptr, instance, nullptr)
                      : CreateWindowExA(0, kClassName, kClassName, WS_POPUP, 0, 0, width, height, nullptr,
                                        nullptr, instance, nullptr);
    if (!w) return 0;
    AppWindow.window = w;
    if (windowed) SetMenu(w, BuildEditorMenu());
    return 1;
}

// Takes the first enumerated mode that matches bits, width and height exactly, switches to it in
// exclusive full screen and returns 1; 0 when none matches.
int SelectDisplayMode(int bits, int width, int height) {
    const int count = CountDisplayModes();
    for (int i = 0; i < count; ++i) {
        DisplayModeInfo info{};
        if (!GetDisplayModeInfo(i, &info)) continue;
        if (static_cast<int>(info.bits) != bits || static_cast<int>(info.width) != width ||
            static_cast<int>(info.height) != height)
            continue;
        SetDisplayWidth(width);
        SetDisplayHeight(height);
        SetDisplayBitDepth(bits);
        ApplyDisplayMode(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        ShowWindow(AppWindow.window, SW_SHOW);
        return 1;
    }
    return 0;
}

int SetupDisplay() {
    // The primary surface takes the client size in window mode: it is known before the display.
    SetClientSize(TheScreenSettings ? TheScreenSettings->screenWidth : 800,
                  TheScreenSettings ? TheScreenSettings->screenHeight : 600);
    AppWindow.directDraw = CreateDirectDraw(AppWindow.window);
    if (!AppWindow.directDraw) return 0;
    DDSURFACEDESC2 current{};
    AppWindow.directDraw->GetDisplayMode(&current);
    ReleaseSurfaces();
    const int width = TheScreenSettings ? TheScreenSettings->screenWidth : 800;
    const int height = TheScreenSettings ? TheScreenSettings->screenHeight : 600;
    // On no match the game keeps the requested size and 16 bits but uses the normal cooperative
    // level.
    if (!SelectDisplayMode(16, width, height)) {
        // No 16-bit mode of the screen size: show the window all the same, in a window.
        SetDisplayWidth(width);
        SetDisplayHeight(height);
        SetDisplayBitDepth(16);
        ApplyDisplayMode(DDSCL_NORMAL);
        ShowWindow(AppWindow.window, SW_SHOW);
    }
    // With GameModeFlag zero the normal level is applied even after a full-screen switch.
    if (!GameModeFlag) ApplyDisplayMode(DDSCL_NORMAL);
    SetDisplayMode();
    ProbePrimarySurfaceFormat();
    return 1;
}

// Examples: 16.7 gives 16; 0, a negative value or NaN gives the default; 0.4 gives 1; 5000 gives
// 1000.
uint32_t FrameTimerPeriod(double framePeriodMs) {
    double period = framePeriodMs > 0.0 ? framePeriodMs : DefaultFramePeriodMs;
    if (!std::isfinite(period)) period = DefaultFramePeriodMs;
    // A damaged value must leave a game that runs: at most one frame a second.
    if (period < 1.0) period = 1.0;
    if (period > 1000.0) period = 1000.0;
    return static_cast<uint32_t>(period);
}

// Under autoplay no timer is made: the first frame is posted here and each frame posts the next.
void StartGameTimer() {
    if (AutoplayPacesFrames()) {
        PostFrame();
        return;
    }
    TIMECAPS caps;
    timeGetDevCaps(&caps, sizeof caps);
    timerPeriodMin = caps.wPeriodMin ? caps.wPeriodMin : 1;
    // TimerRate keeps the minimum period as a rate for StopGameTimer; a minimum of 1 ms gives
    // 1000.
    AppWindow.TimerRate = static_cast<int32_t>(1000 / timerPeriodMin);
    timeBeginPeriod(timerPeriodMin);
    // The delay is the frame period itself, in whole milliseconds.
    AppWindow.timerId =
        timeSetEvent(FrameTimerPeriod(FramePeriodMs), timerPeriodMin, GameTimerProc, 0, TIME_PERIODIC);
}

// The timer callback runs off the window's thread; it copies the two global pointers under this
// lock and uses the copies afterwards.
std::mutex& TimerWorldLock() {
    static std::mutex lock;
    return lock;
}

void GameTimerProc(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    GameController* c;
    ScreenSettings* s;
    {
        std::lock_guard lock(TimerWorldLock());
        c = TheGameController;
        s = TheScreenSettings;
    }
    // A pauseScreen of 2 or more stops frames and all counters.
    if (c && c->pauseScreen.load() >= 2) return;
    PostFrame();
    const double period = FrameTimerPeriod(FramePeriodMs);
    if (c && c->clickCount.load() != 0) {
        // With a 16 ms period, 300 / 16 gives 18 ticks before clickCount and its timer reset.
        if (++c->clickTimer >= static_cast<int32_t>(300.0 / period)) {
            c->clickCount = 0;
            c->clickTimer = 0;
        }
    }
    // A nonzero busyState still lets the frame post but freezes the group-key timer and frame
    // counters.
    if (s && s->busyState.load() != 0) return;
    if (c && c->groupKeyPresses.load() != 0) {
        // With 16 ms, 500 / 16 gives 31 ticks.
        if (++c->groupKeyTimer >= static_cast<int32_t>(500.0 / period)) {
            c->groupKeyPresses = 0;
            c->groupKeyTimer = 0;
        }
    }
    if (s) {
        // Counts 0..99: 99 + 1 reaches 100 and wraps to 0.
        uint16_t v = static_cast<uint16_t>(s->frameCounter100.load() + 1);
        s->frameCounter100 = v >= 100 ? 0 : v;
        s->runningFrameCounter.fetch_add(1);
    }
}

void StopGameTimer() {
    // Under autoplay timerId stays 0, so timeEndPeriod is skipped just as timeBeginPeriod was; a
    // second call also returns here.
    if (!AppWindow.timerId) return;
    timeKillEvent(AppWindow.timerId);
    AppWindow.timerId = 0;
    // Turns TimerRate back into the period: 1000 / 1000 gives 1.
    timeEndPeriod(AppWindow.TimerRate ? 1000 / AppWindow.TimerRate : 1);
}

void TearDownProgram() {
    StopGameTimer();
    // The editor's open tables show records that are about to go.
    StageEditor::CloseAllDialogs();
    // Set before objects are freed; WM_ACTIVATEAPP only restores surfaces while StartupState is 2.
    StartupState = 5;
    TheAviClipManager.CloseAll();
    delete TheSoundBank;
    TheSoundBank = nullptr;
    ShutdownAudio();
    // The controller frees its resources while the store and map it uses still exist.
    if (TheGameController) TheGameController->FreeResources();
    // Nothing may reach the objects through a hook once they start to go.
    UnbindProgramHooks();
    if (TheResourceStore) TheResourceStore->FreeAll();
    if (TheBattleMap) {
        if (TheBattleMap->scenario) TheBattleMap->scenario->Clear();
        TheBattleMap->FreeObjectLists();
    }
    // Reverse order of construction, so nothing is deleted while a later object may use it.
    delete TheNumberFont;
    TheNumberFont = nullptr;
    delete TheBig5Font;
    TheBig5Font = nullptr;
    delete TheBattleMap;
    TheBattleMap = nullptr;
    delete TheStageEditor;
    TheStageEditor = nullptr;
    delete TheGameController;
    TheGameController = nullptr;
    delete TheBlitter16;
    TheBlitter16 = nullptr;
    delete TheGuiRoot;
    TheGuiRoot = nullptr;
    delete TheNumberTable;
    TheNumberTable = nullptr;
    delete TheResourceStore;
    TheResourceStore = nullptr;
    delete TheKeyedTable37;
    TheKeyedTable37 = nullptr;
    delete TheScreenSettings;
    TheScreenSettings = nullptr;
    ReleaseSurfaces();
    ReleaseDirectDraw();
    AppWindow.directDraw = nullptr;
}

namespace {
// A close that arrives while a frame pumps messages (a screen opening, a movie) would tear the
// program down under that frame: it waits for the frame to end.
int FrameDepth = 0;
// Set by WM_CLOSE during a frame; the FrameMessage handler reposts the close once the outermost
// frame ends.
bool CloseAfterFrame = false;
} // namespace

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    GameController* c = TheGameController;
    // While mode is 2, only this reduced handling runs: clicks, MCI notices and a stop notice set
    // ModalLoopState to 2, and system keys are swallowed.
    if (c && c->mode == 2) {
        switch (message) {
        case MM_MCINOTIFY:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            ModalLoopState = 2;
            return DefWindowProcA(window, message, wParam, lParam);
        case MCIWNDM_NOTIFYMODE:
            if (lParam == static_cast<LPARAM>(MCI_MODE_STOP)) ModalLoopState = 2;
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            return 1;
        case WM_CLOSE:
            // Closing under a modal movie would tear the program down beneath the movie's
            // caller: end the movie first and close once it has returned.
            ModalLoopState = 2;
            // The reposted close returns here while mode stays 2, so it repeats until the movie's
            // caller leaves mode 2.
            PostMessage(window, WM_CLOSE, 0, 0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
        }
    }

    switch (message) {
    case WM_CREATE:
        if (TheScreenSettings && TheScreenSettings->windowed) {
            InitStageFileDialog(window);
            RegisterEditorDialogs();
        }
        break;
    case WM_CLOSE:
        // A positive FrameDepth means this close came from a message pump inside Frame.
        if (FrameDepth > 0) {
            CloseAfterFrame = true;
            return 0;
        }
        // The editor's unsaved edits are offered for saving; Cancel keeps the window.
        if (TheScreenSettings && TheScreenSettings->windowed && !EditorMayClose(window)) return 0;
        // Falling through to DefWindowProcA destroys the window, which brings WM_DESTROY.
        break;
    case WM_DESTROY:
        // Network autoplay is told before teardown, while the controller still exists.
        if (TheGameController) NetworkAutoplayClosing(*TheGameController);
        TearDownProgram();
        PostQuitMessage(0);
        break;
    case WM_MOVE:
    case WM_SIZE:
        KeepClientRect(window);
        break;
    case WM_ACTIVATE:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 1;
    }
    case WM_ERASEBKGND:
        ModalLoopState = 2; // stops a modal movie
        return 1;
    case WM_ACTIVATEAPP:
        // Both 1 and 2 count as active.
        ActiveFlag = (wParam == 1 || wParam == 2) ? 1 : 0;
        // Only once start-up reaches state 2 does activation restore the primary surface and clear
        // the pause.
        if (ActiveFlag && StartupState == 2 && AppWindow.directDraw) {
            if (Surface* primary = GetPrimarySurface()) primary->Restore();
            if (c) c->pauseScreen = 0;
        }
        return 0;
    // Messages 200 and 201 are passed to TcpLink.
    case 200:
        TcpLink::Accept(window, message, wParam, lParam);
        break;
    case 201:
        TcpLink::OnSocketEvent(window, message, wParam, lParam);
        break;
    case WM_KEYDOWN:
        if (TheMouseCursor) {
            // Keys reach the controller only while TheMouseCursor exists; Up and Down go first to
            // Zu_Tools, and a key it takes goes no further.
            if ((wParam == VK_UP || wParam == VK_DOWN) &&
                Zu_Tools::Global().FeedArrowKey(static_cast<int>(wParam)))
                break;
            if (c) c->OnKeyDown(static_cast<uint32_t>(wParam));
        }
        break;
    case WM_CHAR: {
        const char byte = static_cast<char>(wParam & 0xFF);
        // The code line also listens in the front end; the controller keeps its battle keys to battle.
        if (!Zu_Tools::Global().FeedChars(&byte, 1) && c) c->OnChar(static_cast<uint32_t>(wParam));
        break;
    }
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return 1;
    case WM_COMMAND:
        // The command id is the low word; the result returns at once, bypassing DefWindowProcA.
        return RunEditorCommand(window, static_cast<int>(wParam & 0xFFFF));
    case WM_MOUSEMOVE:
        if (c) {
            c->mouseX = LowWord(lParam);
            c->mouseY = HighWord(lParam);
            c->OnMouse(message);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (c) c->OnMouse(message);
        break;
    // FrameDepth brackets the frame for the deferred close; FramePending is cleared only after
    // Frame returns, so ticks during a long frame are dropped rather than queued.
    case FrameMessage:
        ++FrameDepth;
        if (c) c->Frame(FrameMessage);
        --FrameDepth;
        AppWindow.FramePending = 0;
        if (c && AutoplayPacesFrames()) AutoplayTick();
        if (FrameDepth == 0 && CloseAfterFrame) {
            CloseAfterFrame = false;
            PostMessage(window, WM_CLOSE, 0, 0);
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
