#pragma once

namespace platform {

// Forgets every class and window (their menus and SDL windows with them) and the keyboard state.
void ResetWindowsForTest();

} // namespace platform
