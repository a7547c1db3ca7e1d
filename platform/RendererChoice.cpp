/*
 * Picks SDL's software renderer when no graphics device node is found, and reports whether it was
 * picked; ChooseSdlRenderer must run first for SoftwareRendererChosen to see its hint.
 */
#include "platform/RendererChoice.h"

#include <SDL.h>

#include <filesystem>

namespace platform {

bool GraphicsDevicePresent(const std::string& devices) {
    namespace fs = std::filesystem;
    // Error codes instead of exceptions: a missing or unreadable folder counts as no device.
    std::error_code ec;
    const fs::path root(devices);
    if (fs::exists(root / "nvidiactl", ec) || fs::exists(root / "nvidia0", ec)) return true;
    for (fs::directory_iterator it(root / "dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // rfind at position 0 is a prefix test, matching names such as "card0" or "renderD128".
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

void ChooseSdlRenderer() {
    if (GraphicsDevicePresent()) return;
    // Hints never override the environment's.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool SoftwareRendererChosen() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return driver && SDL_strcasecmp(driver, "software") == 0;
}

} // namespace platform
