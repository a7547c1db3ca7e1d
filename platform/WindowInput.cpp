#include "platform/Window.h"

#include "platform/WindowTable.h"

#include "platform/Big5.h"
#include "platform/Messages.h"

#include <SDL.h>
#include <mutex>
#include <utility>

// Input as the desktop gives it, turned into the window's messages.
namespace platform {

using namespace windowparts;

namespace {

void PostKey(HWND window, const RawInputEvent& e, bool down) {
    if (e.virtualKey <= 0 || e.virtualKey > 255) return;
    const bool wasDown = TheWindowTable().keyDown[static_cast<size_t>(e.virtualKey)].exchange(down);
    const bool sys = e.altDown || e.virtualKey == VK_MENU;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // lParam: repeat count 1, the previous key state in bit 30, the transition in bit 31.
    uint32_t lp = 1;
    if (down && wasDown) lp |= 1u << 30;
    if (!down) lp |= (1u << 30) | (1u << 31);
    PostMessage(window, msg, static_cast<WPARAM>(e.virtualKey), static_cast<LPARAM>(lp));
}

} // namespace

int VirtualKeyFromSdl(int32_t k) {
    if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
    if (k >= '0' && k <= '9') return k;
    switch (k) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    // The speed keys: the keypad's, and the main keyboard's "+" ("=" unshifted) and "-" for a
    // keyboard without a keypad.
    case SDLK_KP_PLUS:
    case SDLK_PLUS:
    case SDLK_EQUALS:
        return VK_ADD;
    case SDLK_KP_MINUS:
    case SDLK_MINUS:
        return VK_SUBTRACT;
    default:
        break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    return 0;
}

std::string Utf8ToCp950(const std::string& text) {
    // A character CP950 lacks (or broken UTF-8) is not typed at all.
    return Utf8ToBig5(text, true);
}

void HandleRawInput(HWND window, const RawInputEvent& e) {
    switch (e.kind) {
    case RawInputEvent::MouseMove:
        TheWindowTable().pointerX = e.x;
        TheWindowTable().pointerY = e.y;
        PostMessage(window, WM_MOUSEMOVE, 0, MakeLParam(e.x, e.y));
        break;
    case RawInputEvent::MouseDown:
    case RawInputEvent::MouseUp: {
        const bool down = e.kind == RawInputEvent::MouseDown;
        UINT msg = 0;
        if (e.button == 1) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (e.button == 3) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (e.button == 1 || e.button == 3) TheWindowTable().buttonDown[e.button == 1 ? 0 : 1] = down;
        TheWindowTable().pointerX = e.x;
        TheWindowTable().pointerY = e.y;
        if (msg) PostMessage(window, msg, 0, MakeLParam(e.x, e.y));
        break;
    }
    case RawInputEvent::KeyDown:
        PostKey(window, e, true);
        break;
    case RawInputEvent::KeyUp:
        PostKey(window, e, false);
        break;
    case RawInputEvent::Text:
        for (unsigned char b : Utf8ToCp950(e.text))
            PostMessage(window, WM_CHAR, b, 1);
        break;
    case RawInputEvent::FocusGained:
    case RawInputEvent::FocusLost: {
        const WPARAM on = e.kind == RawInputEvent::FocusGained ? 1 : 0;
        if (!on) {
            // What is let go in another window is never reported to this one: the buttons and keys
            // held here are released here, at the pointer's last place, before the window goes
            // inactive, so that no drag, hold or key outlives them.
            WindowTable& table = TheWindowTable();
            const LPARAM at = MakeLParam(table.pointerX, table.pointerY);
            if (std::exchange(table.buttonDown[0], false)) PostMessage(window, WM_LBUTTONUP, 0, at);
            if (std::exchange(table.buttonDown[1], false)) PostMessage(window, WM_RBUTTONUP, 0, at);
            for (int vk = 1; vk < int(table.keyDown.size()); ++vk)
                if (table.keyDown[size_t(vk)]) {
                    RawInputEvent up;
                    up.kind = RawInputEvent::KeyUp;
                    up.virtualKey = vk;
                    up.altDown = table.keyDown[VK_MENU];
                    PostKey(window, up, false);
                }
            for (auto& k : table.keyDown)
                k = false;
        }
        {
            std::lock_guard lock(TheWindowTable().lock);
            if (on)
                TheWindowTable().foreground = window;
            else if (TheWindowTable().foreground == window)
                TheWindowTable().foreground = nullptr;
        }
        PostMessage(window, WM_ACTIVATEAPP, on, 0);
        PostMessage(window, WM_ACTIVATE, on ? WA_ACTIVE : WA_INACTIVE, 0);
        break;
    }
    case RawInputEvent::Moved:
    case RawInputEvent::Resized: {
        {
            std::lock_guard lock(TheWindowTable().lock);
            if (WindowRecord* rec = Find(window)) {
                if (e.kind == RawInputEvent::Moved) {
                    rec->x = e.x;
                    rec->y = e.y;
                } else {
                    rec->width = e.x;
                    rec->height = e.y;
                }
            }
        }
        PostMessage(window, e.kind == RawInputEvent::Moved ? WM_MOVE : WM_SIZE, 0, MakeLParam(e.x, e.y));
        break;
    }
    case RawInputEvent::Close:
        // The game-mode class has no close box, but the desktop may still ask the program to end
        // (as the system's task list does): that request takes the program's own quit path.
        PostMessage(window, WM_CLOSE, 0, 0);
        break;
    }
}

} // namespace platform
