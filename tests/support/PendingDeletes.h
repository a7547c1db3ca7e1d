#pragma once

#include "gui/DeferredDeleteQueue.h"

// Objects waiting for deletion.
inline int PendingDeleteCount() {
    return static_cast<int>(PendingDeletes().size());
}
