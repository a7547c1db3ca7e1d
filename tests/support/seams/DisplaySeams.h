#pragma once

#include "platform/DirectDraw.h"

#include <vector>

namespace platform {

// Replaces the reported mode list (an empty vector restores the default).
void SetDisplayModesForTest(std::vector<DisplayMode> modes);
// While set, DirectDrawCreateEx fails.
void SetDirectDrawCreateFailsForTest(bool fails);

} // namespace platform
