#pragma once

#include "platform/Menu.h"

// The editor window's "Tools" menu bar and its title.

// The five pop-ups with their command ids; the caller owns the bar (SetMenu hands it to a window).
platform::HMENU BuildEditorMenu();
// "Tools - <title>", or "Tools - (untitled)" for an empty or missing title.
void SetEditorTitle(platform::HWND window, const char* title);
