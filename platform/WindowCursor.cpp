#include "platform/Window.h"

#include "platform/MessageQueue.h"
#include "platform/WindowTable.h"

#include <SDL.h>
#include <atomic>

// The pointer's shape and showing, and the keyboard's state as the game asks for it.
namespace platform {

using namespace windowparts;

namespace {
std::atomic<int> cursorCount{0};
} // namespace

bool PointerOverPicture() {
    return !SdlVideoStarted() || !TheWindowTable().pointerRest.away;
}

int ShowCursor(BOOL show) {
    const int count = show ? ++cursorCount : --cursorCount;
    if (SdlVideoStarted()) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}
HCURSOR LoadCursorA(HINSTANCE, const char* name) {
    return const_cast<char*>(name);
}
HCURSOR SetCursor(HCURSOR cursor) {
    if (SdlVideoStarted() && cursor) SDL_SetCursor(SDL_GetDefaultCursor());
    return nullptr;
}

// As the desktop's own: the state as of the key messages taken, not as the keyboard is now.
int16_t GetKeyState(int vk) {
    return KeyHeldAsTaken(vk) ? static_cast<int16_t>(0x8000) : 0;
}

} // namespace platform
