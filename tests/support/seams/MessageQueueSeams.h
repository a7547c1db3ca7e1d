#pragma once

#include "platform/Messages.h"

namespace platform {

// Drops every waiting message, the quit request and the window procedures.
void ResetMessageQueue();

} // namespace platform
