#include "platform/WindowManager.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// A manager that follows the desktop conventions names its own window on the root window.
bool AskXServer() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return true;
    bool found = false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                   &format, &count, &after, &data) == Success &&
                type == XA_WINDOW && format == 32 && count == 1;
        if (data) XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

} // namespace

bool DesktopHasWindowManager() {
    // Asked before SDL's video has started, the answer is the safe one and is not kept.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    static const bool has = SDL_strcmp(driver, "x11") != 0 || AskXServer();
    return has;
}

} // namespace platform
