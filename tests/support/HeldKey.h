#pragma once

#include "platform/Messages.h"
#include "platform/Window.h"

// A key pressed or released as the desktop reports it, its message then taken from the queue as the
// program's loop takes it before it hands on the next input: the game finds the key held or not.
inline void HoldKey(int vk, bool down) {
    platform::RawInputEvent e;
    e.kind = down ? platform::RawInputEvent::KeyDown : platform::RawInputEvent::KeyUp;
    e.virtualKey = vk;
    platform::HandleRawInput(nullptr, e);
    platform::MSG m;
    while (platform::PeekMessage(&m, nullptr, platform::WM_KEYDOWN, platform::WM_SYSKEYUP,
                                 platform::PM_REMOVE)) {
        // A quit request comes out of any take: it stays for the test's own loop.
        if (m.message == platform::WM_QUIT) {
            platform::PostQuitMessage(int(m.wParam));
            break;
        }
    }
}
