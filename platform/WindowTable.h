#pragma once

#include "platform/SingleInstance.h"
#include "platform/Window.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct SDL_Window;

// The window table behind platform/Window.h: the registered classes, every window, the main one,
// the keyboard as the desktop reports it and the pointer as the game last saw it.
namespace platform {

struct ClassRecord {
    WNDCLASSA wc;
    std::string name;
    std::string menu;
};

struct WindowRecord {
    std::string className;
    std::string title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    UINT classStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    bool shownOnce = false;
    bool minimized = false;
    bool remote = false;
    SDL_Window* sdl = nullptr;
};

// The pointer as the game last saw it, in the picture's own pixels.
struct PointerRest {
    bool inWindow = false;
    int x = 0, y = 0;
    // The frame shown when the last move went out: a held push repeats once a frame, so a loop
    // that drains the messages still finds them drained.
    uint64_t repeatedAt = 0;
    // The last move went to the menus or dialogs, or the pointer left the window.
    bool away = false;
};

struct WindowTable {
    std::mutex lock;
    std::map<std::string, ClassRecord> classes; // by folded name
    std::map<HWND, WindowRecord> windows;
    HWND mainWindow = nullptr;
    HWND foreground = nullptr;
    // The keys as the desktop last reported them, for the repeat bit of the next key message.
    std::array<std::atomic<bool>, 256> keyDown{};
    // The mouse buttons held in the window (left, right) and where the pointer last was in it: what
    // a release away from the window lets go of, and where.
    std::array<bool, 2> buttonDown{};
    int pointerX = 0, pointerY = 0;
    bool framesClosePosted = false;
    // A signal or the run's frame limit asked the program to end.
    bool sessionEnding = false;
    PointerRest pointerRest;
};
WindowTable& TheWindowTable();

// What the window files share among themselves.
namespace windowparts {
// The window's record, or null; the caller holds the table's lock.
WindowRecord* Find(HWND h);
LPARAM MakeLParam(int lo, int hi);
bool StartSdlVideo();
bool SdlVideoStarted();
// A signal to end, and a request from another copy of the program, taken by the next pump.
void OnCloseSignal(int);
void RemoteRequest(InstanceRequest r);
} // namespace windowparts

} // namespace platform
