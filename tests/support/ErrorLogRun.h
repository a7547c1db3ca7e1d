#pragma once

#include "engine/ToolsErrorLog.h"

// Makes the next enabled error-log write empty "Error.lst" again, as the first write of a run does.
inline void StartErrorLogRun() {
    ErrorLogStarted() = false;
}
