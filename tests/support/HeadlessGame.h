#pragma once

// The settings a game started inside a test runs with: no display, no sound, and a registry of its
// own in the test's folder.

#include <cstdlib>
#include <filesystem>

namespace testsupport {

inline void UseHeadlessGame(const std::filesystem::path& folder) {
    ::setenv("KARDOL_HEADLESS", "1", 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("KARDOL_REGISTRY", (folder / "registry.ini").c_str(), 1);
}

} // namespace testsupport
