#include "platform/Window.h"

#include "platform/WindowTable.h"

#include "platform/ImGuiBackend.h"
#include "platform/InputScript.h"
#include "platform/Present.h"
#include "platform/ScriptMarks.h"
#include "platform/Time.h"
#include "platform/WindowExtras.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <vector>

// The event pump: the desktop's events, requests from another copy and signals, the frame count
// of a run, and the scripted input due at this frame.
namespace platform {

namespace {
// Scripted steps in milliseconds count from here: programs started together share their clock.
const uint32_t ProgramStartTime = timeGetTime();
std::atomic<bool> restoreRequested{false};
std::atomic<bool> raiseRequested{false};
volatile std::sig_atomic_t closeSignalled = 0;
} // namespace

namespace windowparts {

void OnCloseSignal(int) {
    closeSignalled = 1;
}

void RemoteRequest(InstanceRequest r) {
    if (r == InstanceRequest::Restore) restoreRequested = true;
    if (r == InstanceRequest::Raise) raiseRequested = true;
}

} // namespace windowparts

using namespace windowparts;

namespace {
// A frame period for counting the frames of a run in which nothing is presented.
constexpr uint32_t kIdleFrameMs = 33;
// A gap shorter than this is an ordinary slow frame and counts as none.
constexpr uint32_t kIdleAfterMs = 1000;
} // namespace

uint64_t SeamFrameCount() {
    static uint64_t presented = 0, idleFrames = 0;
    static uint32_t since = PeekTime();
    const uint64_t now = PresentCount();
    const uint32_t time = PeekTime();
    // Start-up presents nothing for a while: the count starts with the first frame.
    if (now != presented || now == 0) {
        presented = now;
        since = time;
    } else if (time - since >= kIdleAfterMs) {
        const uint32_t frames = (time - since) / kIdleFrameMs;
        idleFrames += frames;
        since += frames * kIdleFrameMs;
    }
    return presented + idleFrames;
}

bool SessionEnding() {
    return TheWindowTable().sessionEnding;
}

void PumpWindowEvents() {
    HWND main = nullptr;
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard lock(TheWindowTable().lock);
        main = TheWindowTable().mainWindow;
        if (WindowRecord* rec = main ? Find(main) : nullptr) sdl = rec->sdl;
    }
    if (SdlVideoStarted()) {
        const QuietClockReads desktop;
        SDL_Event ev;
        // The picture's size: the pointer never leaves it, as on a full screen.
        int pictureW = 0, pictureH = 0;
        if (SDL_Renderer* r = sdl ? SDL_GetRenderer(sdl) : nullptr)
            SDL_RenderGetLogicalSize(r, &pictureW, &pictureH);
        // The editor's menu bar stands above the picture.
        const int top = MenuBarHeight();
        if (pictureH > 0) pictureH = std::max(1, pictureH - top);
        const auto clampX = [&](int x) { return pictureW > 0 ? std::clamp(x, 0, pictureW - 1) : x; };
        const auto clampY = [&](int y) {
            y -= top;
            return pictureH > 0 ? std::clamp(y, 0, pictureH - 1) : std::max(y, 0);
        };
        bool moved = false;
        while (SDL_PollEvent(&ev)) {
            if (!main) continue;
            // The editor's menus and dialogs keep what is theirs from the game.
            const bool taken = ImGuiTakesEvent(&ev);
            if (ev.type == SDL_MOUSEMOTION) TheWindowTable().pointerRest.away = taken;
            if (taken) continue;
            RawInputEvent e;
            switch (ev.type) {
            case SDL_MOUSEMOTION:
                e.kind = RawInputEvent::MouseMove;
                e.x = clampX(ev.motion.x);
                e.y = clampY(ev.motion.y);
                TheWindowTable().pointerRest = {true, e.x, e.y, PresentCount()};
                moved = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? RawInputEvent::MouseDown : RawInputEvent::MouseUp;
                e.x = clampX(ev.button.x);
                e.y = clampY(ev.button.y);
                e.button = ev.button.button == SDL_BUTTON_RIGHT  ? 3
                           : ev.button.button == SDL_BUTTON_LEFT ? 1
                                                                 : 0;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.kind = ev.type == SDL_KEYDOWN ? RawInputEvent::KeyDown : RawInputEvent::KeyUp;
                e.virtualKey = VirtualKeyFromSdl(ev.key.keysym.sym);
                e.altDown = (ev.key.keysym.mod & KMOD_ALT) != 0;
                break;
            case SDL_TEXTINPUT:
                e.kind = RawInputEvent::Text;
                e.text = ev.text.text;
                break;
            case SDL_QUIT:
                e.kind = RawInputEvent::Close;
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    e.kind = RawInputEvent::FocusGained;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    e.kind = RawInputEvent::FocusLost;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    e.kind = RawInputEvent::Moved;
                    e.x = ev.window.data1;
                    e.y = ev.window.data2;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    e.kind = RawInputEvent::Resized;
                    e.x = ev.window.data1;
                    e.y = ev.window.data2;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    e.kind = RawInputEvent::Close;
                    break;
                case SDL_WINDOWEVENT_ENTER:
                case SDL_WINDOWEVENT_LEAVE:
                    TheWindowTable().pointerRest.inWindow = ev.window.event == SDL_WINDOWEVENT_ENTER;
                    TheWindowTable().pointerRest.away = ev.window.event == SDL_WINDOWEVENT_LEAVE;
                    continue;
                default:
                    continue;
                }
                break;
            default:
                continue;
            }
            HandleRawInput(main, e);
        }
        // A pointer pushed against the screen's edge stands still, yet the person keeps moving the
        // mouse: the desktop reports each push as a move, and the edge scrolling counts on them.
        const bool atEdge = TheWindowTable().pointerRest.x == 0 || TheWindowTable().pointerRest.y == 0 ||
                            (pictureW > 0 && TheWindowTable().pointerRest.x == pictureW - 1) ||
                            (pictureH > 0 && TheWindowTable().pointerRest.y == pictureH - 1);
        if (main && !moved && TheWindowTable().pointerRest.inWindow && atEdge &&
            TheWindowTable().pointerRest.repeatedAt != PresentCount()) {
            TheWindowTable().pointerRest.repeatedAt = PresentCount();
            RawInputEvent e;
            e.kind = RawInputEvent::MouseMove;
            e.x = TheWindowTable().pointerRest.x;
            e.y = TheWindowTable().pointerRest.y;
            HandleRawInput(main, e);
        }
    }
    if (sdl && restoreRequested.exchange(false) && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED))
        SDL_RestoreWindow(sdl);
    if (sdl && raiseRequested.exchange(false)) SDL_RaiseWindow(sdl);
    FlushPendingPresent();
    RunImGuiActions();
    if (!main) return;
    if (closeSignalled) {
        closeSignalled = 0;
        TheWindowTable().sessionEnding = true;
        PostMessage(main, WM_CLOSE, 0, 0);
    }
    // KARDOL_FRAMES=N: close the main window once N frames have been presented, or have passed
    // while none is (a paused game presents nothing).
    static const long frameLimit = [] {
        const char* f = std::getenv("KARDOL_FRAMES");
        return f ? std::strtol(f, nullptr, 10) : 0L;
    }();
    if (frameLimit > 0 && !TheWindowTable().framesClosePosted &&
        SeamFrameCount() >= static_cast<uint64_t>(frameLimit)) {
        TheWindowTable().framesClosePosted = true;
        TheWindowTable().sessionEnding = true;
        PostMessage(main, WM_CLOSE, 0, 0);
    }
    // KARDOL_POINTER=x,y[,n]: the pointer moves to (x, y) once n frames (default 1) have been
    // presented, as if the player had moved the mouse there.
    static PointerScript pointer = ReadPointerScript(std::getenv("KARDOL_POINTER"));
    if (pointer.valid && !pointer.done && PresentCount() >= static_cast<uint64_t>(pointer.afterFrames)) {
        pointer.done = true;
        RawInputEvent e;
        e.kind = RawInputEvent::MouseMove;
        e.x = pointer.x;
        e.y = pointer.y;
        HandleRawInput(main, e);
    }
    // KARDOL_INPUT: the scripted clicks, keys and text, each once its frame has been presented.
    const std::vector<InputStep>& script = ProgramInputScript();
    static size_t nextStep = 0;
    // Where the steps count from: the start, or the moment the last await was met.
    static uint64_t fromFrame = 0;
    static uint32_t fromTime = [] {
        uint32_t now = 0;
        return PeekManualClock(now) ? now : ProgramStartTime;
    }();
    auto due = [](const InputStep& step) {
        const bool reached = step.inMilliseconds
                                 ? PresentCount() > 0 && uint64_t(PeekTime() - fromTime) >= step.after
                                 : PresentCount() - fromFrame >= step.after;
        return reached && (step.kind != InputStep::Await || ScriptMark(step.text.c_str()) == step.key);
    };
    while (nextStep < script.size() && due(script[nextStep])) {
        const InputStep& step = script[nextStep++];
        if (step.kind == InputStep::Await || step.kind == InputStep::If || step.kind == InputStep::EndIf) {
            fromFrame = PresentCount();
            fromTime = PeekTime();
        }
        if (step.kind == InputStep::If && ScriptMark(step.text.c_str()) != step.key)
            nextStep = SkipBranch(script, nextStep);
        RunInputStep(main, step);
    }
}

} // namespace platform
