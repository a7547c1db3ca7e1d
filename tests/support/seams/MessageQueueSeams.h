#pragma once

#include "platform/Messages.h"

namespace platform {

// Drops every waiting message, the quit request, the window procedures and the held keys.
void ResetMessageQueue();

} // namespace platform
