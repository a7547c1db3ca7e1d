#pragma once

#include "platform/Present.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The presenter's state: the backend chosen, the window's client area, the last frame, and the
// layout and row padding that override the environment's (0 and -1: none).
namespace platform {

struct PresentState {
    std::mutex mutex;
    std::unique_ptr<Presenter> presenter;
    int layoutOverride = 0;
    int padOverride = -1;
    int clientWidth = 800;
    int clientHeight = 600;
    int originX = 0;
    int originY = 0;
    // Kept only where something may read it: a frame dump, a script with a dump step, an observer,
    // the headless backend (whose frames are all there is to see) or a test that asked.
    PresentedFrame last;
    bool recordFrames = false;
    uint64_t count = 0;    // frames
    uint64_t pictures = 0; // frames and the strips that are none
    bool exitHook = false;
    std::chrono::steady_clock::time_point lastDump{};
    // Called with every frame as it is presented (empty: none).
    std::function<void(const PresentedFrame&)> observer;
};
PresentState& ThePresentState();

} // namespace platform
