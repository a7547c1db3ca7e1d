#pragma once

#include "platform/Menu.h"

namespace platform {

// Frees a menu that is no window's bar, with its pop-ups; a pop-up goes only with its menu.
BOOL DestroyMenu(HMENU menu);

} // namespace platform
