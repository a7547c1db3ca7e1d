// What the player tests read off a frame dump and its census beyond their own fields.
#pragma once

#include "PlayerRun.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace player {

// Pixels that differ between the same box of two frames.
inline int Changed(const Frame& a, const Frame& b, const Box& box) {
    return Changed(a, b, box.x0, box.y0, box.x1, box.y1);
}

// Whether a window of that class stands on the screen.
inline bool Shows(const Census& c, const char* window) {
    return std::find(c.windows.begin(), c.windows.end(), window) != c.windows.end();
}

// The month of the census's "year-month-day" date, -1 without a date.
inline int Month(const Census& c) {
    const size_t dash = c.date.find('-');
    return dash == std::string::npos ? -1 : std::atoi(c.date.c_str() + dash + 1);
}

} // namespace player
