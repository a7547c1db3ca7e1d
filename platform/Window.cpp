/*
 * Keeps every window of the process in the shared table from TheWindowTable() and maps the Win32
 * window calls onto it, with a real SDL window only for top-level windows when a display exists.
 * Each function copies what it needs from a record while holding the table's lock and releases the
 * lock before sending messages, so window procedures run with the table unlocked. The first
 * top-level window created becomes the main window: it gets the ImGui layer, the event pump and
 * the close-signal handlers. Records marked remote stand for a window held by another running
 * copy, and calls on them turn into restore or raise requests to that copy.
 */
#include "platform/Window.h"

#include "platform/WindowTable.h"

#include "platform/FontFinder.h"
#include "platform/ImGuiBackend.h"

#include "platform/Present.h"
#include "platform/RendererChoice.h"
#include "platform/SdlMemory.h"
#include "platform/SingleInstance.h"
#include "platform/WindowExtras.h"
#include "platform/WindowManager.h"

#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>

// The windows themselves: classes, creation and destruction, showing, and what a window tells
// of itself. Cursor and keys, input, the event pump and the scripted steps have files of their own.
namespace platform {

// LoadCursorA hands this pointer back as the cursor handle, and SetCursor shows the default arrow
// for any non-null handle.
const char* const IDC_ARROW = "IDC_ARROW";

namespace windowparts {

namespace {
// Set once the SDL video subsystem is up; a failed start leaves it false, so the next
// StartSdlVideo tries again.
bool sdlVideoStarted = false;
} // namespace

// Callers hold TheWindowTable().lock; null for a handle the table does not hold.
WindowRecord* Find(HWND h) {
    auto it = TheWindowTable().windows.find(h);
    return it == TheWindowTable().windows.end() ? nullptr : &it->second;
}

// Packs the low 16 bits of each value, e.g. lo 800 (0x320), hi 600 (0x258) gives 0x02580320; a
// negative value keeps only its low 16 bits.
LPARAM MakeLParam(int lo, int hi) {
    return static_cast<LPARAM>((static_cast<uint32_t>(hi & 0xFFFF) << 16) |
                               static_cast<uint32_t>(lo & 0xFFFF));
}

// The memory hooks and the renderer choice are made before SDL_InitSubSystem, which they have to
// precede.
bool StartSdlVideo() {
    if (sdlVideoStarted) return true;
    UseSdlMemoryWithPagesPresent();
    ChooseSdlRenderer();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    sdlVideoStarted = true;
    return true;
}

bool SdlVideoStarted() {
    return sdlVideoStarted;
}

} // namespace windowparts

using namespace windowparts;

namespace {

// Lowercases ASCII letters only; null reads as empty, so class names match regardless of case.
std::string Fold(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Null when headless or SDL video cannot start; the window is made hidden and appears only through
// ShowWindow.
SDL_Window* MakeSdlWindow(const char* title, uint32_t style, int width, int height) {
    if (IsHeadless() || !StartSdlVideo()) return nullptr;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect desktop;
    if (style & WS_POPUP) {
        // With a window manager the window takes the desktop's full screen; without one it is a
        // borderless window covering the display bounds read below.
        flags |= DesktopHasWindowManager() ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_BORDERLESS;
        // Made over the whole desktop from the start: without a window manager the switch to full
        // screen keeps the window's own position and size, and the frame shows cropped.
        if (SDL_GetDisplayBounds(0, &desktop) == 0) {
            x = desktop.x;
            y = desktop.y;
            width = desktop.w;
            height = desktop.h;
        }
    }
    // An ordinary overlapped window can be sized by its frame.
    if ((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW) flags |= SDL_WINDOW_RESIZABLE;
    // Nearest-pixel scaling for the textures the renderer makes later.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Made for OpenGL from the start where the renderer will use it: it would otherwise make the
    // window again when the first picture comes, and showing it anew waits on the window manager
    // twice more.
    SDL_Window* w = nullptr;
    if (!SoftwareRendererChosen())
        w = SDL_CreateWindow(title ? title : "", x, y, width, height, flags | SDL_WINDOW_OPENGL);
    // Without the OpenGL flag when the software renderer is chosen or the OpenGL window could not
    // be made.
    if (!w) w = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
    // Typed characters then arrive as SDL_TEXTINPUT events, which the pump turns into Text input.
    if (w) SDL_StartTextInput();
    return w;
}

} // namespace

WindowTable& TheWindowTable() {
    static WindowTable table;
    return table;
}

bool IsHeadless() {
    // Only the exact value "1" forces headless; any other value leaves the answer to the
    // presenter.
    if (const char* h = std::getenv("KARDOL_HEADLESS"); h && std::string(h) == "1") return true;
    return GetPresenter().IsHeadless();
}

// Returns 0 without a class name or procedure; registering a name again replaces its record, and
// the atom is 0xC000 plus the class count, so the first class gets 0xC001.
ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    std::lock_guard lock(TheWindowTable().lock);
    ClassRecord& rec = TheWindowTable().classes[Fold(wc->lpszClassName)];
    rec.wc = *wc;
    rec.name = wc->lpszClassName;
    rec.menu = wc->lpszMenuName ? wc->lpszMenuName : "";
    // The stored class points at the record's own copies of the strings, so the caller's strings
    // need not outlive the call.
    rec.wc.lpszClassName = rec.name.c_str();
    rec.wc.lpszMenuName = rec.menu.c_str();
    return static_cast<ATOM>(0xC000 + TheWindowTable().classes.size());
}

HWND CreateWindowExA(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE, void*) {
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    {
        std::lock_guard lock(TheWindowTable().lock);
        auto it = TheWindowTable().classes.find(Fold(className));
        // An unknown class creates nothing and allocates no handle.
        if (it == TheWindowTable().classes.end()) return nullptr;
        proc = it->second.wc.lpfnWndProc;
        classStyle = it->second.wc.style;
    }
    HWND h = AllocateWindowHandle();
    WindowRecord rec;
    rec.className = className;
    rec.title = title ? title : "";
    rec.style = style;
    rec.exStyle = exStyle;
    rec.classStyle = classStyle;
    rec.x = x;
    rec.y = y;
    rec.width = width;
    rec.height = height;
    // Only a window without a parent claims the single instance and gets an SDL window.
    if (!parent) {
        // The game's first text is some frames away: its faces are looked up meanwhile.
        StartFindingGameFonts();
        ClaimInstance(className);
        SetInstanceRequestHandler(RemoteRequest);
        rec.sdl = MakeSdlWindow(title, style, width, height);
    }
    bool isMain = false;
    {
        std::lock_guard lock(TheWindowTable().lock);
        TheWindowTable().windows[h] = rec;
        // Later top-level windows never replace the main window while it exists.
        if (!parent && !TheWindowTable().mainWindow) TheWindowTable().mainWindow = h;
        isMain = TheWindowTable().mainWindow == h;
    }
    if (rec.sdl) SetPresentWindow(rec.sdl);
    if (rec.sdl && isMain) AttachImGui(h, rec.sdl);
    if (!parent) {
        // The signal handlers only set a flag; the pump later posts WM_CLOSE to the main window.
        SetEventPump(PumpWindowEvents);
        std::signal(SIGINT, OnCloseSignal);
        std::signal(SIGTERM, OnCloseSignal);
    }
    // The procedure is registered before WM_CREATE so that SendMessageA can reach it.
    RegisterWindowProc(h, proc);
    AttachMenuAtCreation(h, menu);
    // A -1 answer destroys the window, so its procedure also receives WM_DESTROY before null is
    // returned.
    if (SendMessageA(h, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    return h;
}

BOOL DestroyWindow(HWND window) {
    bool known = false;
    {
        std::lock_guard lock(TheWindowTable().lock);
        WindowRecord* w = Find(window);
        // A remote window belongs to the other copy and cannot be destroyed from here.
        if (w && w->remote) return 0;
        known = w != nullptr;
    }
    // Handles outside the table are passed to the dialog layer.
    if (!known) return DestroyDialogWindow(window) > 0 ? 1 : 0;
    DestroyDialogsOwnedBy(window);
    // Sent while the record still exists, so the procedure can still query its window.
    SendMessageA(window, WM_DESTROY, 0, 0);
    SDL_Window* sdl = nullptr;
    bool lastMainDestroyed = false;
    {
        std::lock_guard lock(TheWindowTable().lock);
        if (WindowRecord* w = Find(window)) sdl = w->sdl;
        TheWindowTable().windows.erase(window);
        if (TheWindowTable().foreground == window) TheWindowTable().foreground = nullptr;
        if (TheWindowTable().mainWindow == window) {
            TheWindowTable().mainWindow = nullptr;
            lastMainDestroyed = true;
        }
    }
    // Once its window is gone, a later copy may start.
    if (lastMainDestroyed) ReleaseInstances();
    // After this, messages to the handle reach no procedure and SendMessageA answers 0.
    RegisterWindowProc(window, nullptr);
    ForgetWindowMenu(window);
    if (sdl) {
        // ImGui is detached and the presenter released before the SDL window they use is
        // destroyed.
        DetachImGui(sdl);
        SetPresentWindow(nullptr);
        SDL_DestroyWindow(sdl);
    }
    return 1;
}

BOOL ShowWindow(HWND window, int command) {
    bool firstShow = false;
    SDL_Window* sdl = nullptr;
    int w = 0, h = 0, x = 0, y = 0;
    {
        std::lock_guard lock(TheWindowTable().lock);
        WindowRecord* rec = Find(window);
        if (!rec) {
            return ShowDialogWindow(window, command) < 0 ? 0 : 1;
        }
        if (rec->remote) {
            // Of all show commands, only restore and show-normal reach the other copy; the rest do
            // nothing and still return 1.
            if (command == SW_RESTORE || command == SW_SHOWNORMAL)
                SignalRunningInstance(rec->className, InstanceRequest::Restore);
            return 1;
        }
        sdl = rec->sdl;
        rec->visible = command != SW_HIDE;
        rec->minimized = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED;
        // Only the first visible show counts, and it also makes the window the foreground one.
        firstShow = rec->visible && !rec->shownOnce;
        if (firstShow) {
            rec->shownOnce = true;
            TheWindowTable().foreground = window;
        }
        // Size and position are copied here because the messages below are sent after the lock is
        // released.
        w = rec->width;
        h = rec->height;
        x = rec->x;
        y = rec->y;
    }
    if (sdl) {
        if (command == SW_HIDE)
            SDL_HideWindow(sdl);
        else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED)
            SDL_MinimizeWindow(sdl);
        else {
            SDL_ShowWindow(sdl);
            if (command == SW_RESTORE) SDL_RestoreWindow(sdl);
        }
    }
    if (firstShow) {
        // Showing a top-level window activates the application, as the system does.
        SendMessageA(window, WM_SIZE, 0, MakeLParam(w, h));
        SendMessageA(window, WM_MOVE, 0, MakeLParam(x, y));
        SendMessageA(window, WM_ACTIVATEAPP, 1, 0);
        SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return 1;
}

BOOL IsWindow(HWND window) {
    {
        std::lock_guard lock(TheWindowTable().lock);
        if (Find(window)) return 1;
    }
    return IsDialogOrControl(window) ? 1 : 0;
}

BOOL IsIconic(HWND window) {
    std::lock_guard lock(TheWindowTable().lock);
    WindowRecord* rec = Find(window);
    if (!rec) return 0;
    // The copy that owns the window knows; it restores only when it is minimised.
    if (rec->remote) return 1;
    // A real window answers from SDL's flags; otherwise the state recorded by ShowWindow counts.
    if (rec->sdl) return (SDL_GetWindowFlags(rec->sdl) & SDL_WINDOW_MINIMIZED) ? 1 : 0;
    return rec->minimized ? 1 : 0;
}

BOOL SetForegroundWindow(HWND window) {
    std::lock_guard lock(TheWindowTable().lock);
    WindowRecord* rec = Find(window);
    if (!rec) return 0;
    // Raising a remote window signals the other copy; the foreground is left unchanged.
    if (rec->remote) return SignalRunningInstance(rec->className, InstanceRequest::Raise) ? 1 : 0;
    if (rec->sdl) SDL_RaiseWindow(rec->sdl);
    TheWindowTable().foreground = window;
    return 1;
}

HWND GetForegroundWindow() {
    std::lock_guard lock(TheWindowTable().lock);
    return TheWindowTable().foreground;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        SDL_Rect desktop;
        // Asking for the screen size may start SDL video; it gives 0 when headless or when the
        // bounds cannot be read.
        if (IsHeadless() || !StartSdlVideo() || SDL_GetDisplayBounds(0, &desktop) != 0) return 0;
        return index == SM_CXSCREEN ? desktop.w : desktop.h;
    }
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CYCAPTION:
        return 19;
    default:
        return 0;
    }
}

// A null class or title matches any; the class is compared case-folded, the title exactly, and the
// first match in table order wins.
HWND FindWindowA(const char* className, const char* title) {
    {
        std::lock_guard lock(TheWindowTable().lock);
        for (auto& [h, rec] : TheWindowTable().windows) {
            if (rec.remote) continue;
            if (className && Fold(className) != Fold(rec.className.c_str())) continue;
            if (title && rec.title != title) continue;
            return h;
        }
    }
    // Without a local match, each call for a class locked by another copy adds a new remote record
    // with a fresh handle.
    if (!className || !InstanceRunningElsewhere(className)) return nullptr;
    HWND h = AllocateWindowHandle();
    WindowRecord rec;
    rec.className = className;
    rec.title = title ? title : "";
    rec.remote = true;
    std::lock_guard lock(TheWindowTable().lock);
    TheWindowTable().windows[h] = rec;
    return h;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    std::lock_guard lock(TheWindowTable().lock);
    WindowRecord* rec = Find(window);
    if (!rec || !rect) return 0;
    // From the recorded creation size, not from the SDL window's current size.
    int w = rec->width, h = rec->height;
    *rect = RECT{0, 0, w, h};
    return 1;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    std::lock_guard lock(TheWindowTable().lock);
    WindowRecord* rec = Find(window);
    if (!rec || !point) return 0;
    int x = rec->x, y = rec->y;
    // A real window's current position replaces the recorded one.
    if (rec->sdl) SDL_GetWindowPosition(rec->sdl, &x, &y);
    point->x += x;
    point->y += y;
    return 1;
}

BOOL SetWindowTextA(HWND window, const char* text) {
    std::unique_lock lock(TheWindowTable().lock);
    WindowRecord* rec = Find(window);
    if (!rec) {
        // Unlocked before the dialog layer takes over, because no table record is touched.
        lock.unlock();
        return SetDialogWindowText(window, text) > 0 ? 1 : 0;
    }
    rec->title = text ? text : "";
    if (rec->sdl) SDL_SetWindowTitle(rec->sdl, rec->title.c_str());
    return 1;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    // Every other message is ignored and answers 0.
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = GetWindowProc(window);
    return proc ? proc(window, message, wParam, lParam) : 0;
}

// There is no device context: the paint structure is zeroed and the handle is null.
void* BeginPaint(HWND, PAINTSTRUCT* paint) {
    if (paint) *paint = PAINTSTRUCT{};
    return nullptr;
}
BOOL EndPaint(HWND, const PAINTSTRUCT*) {
    return 1;
}

void* SdlWindowOf(HWND window) {
    std::lock_guard lock(TheWindowTable().lock);
    // A null handle asks for the main window's SDL window.
    WindowRecord* rec =
        window ? Find(window) : (TheWindowTable().mainWindow ? Find(TheWindowTable().mainWindow) : nullptr);
    return rec ? rec->sdl : nullptr;
}

} // namespace platform
