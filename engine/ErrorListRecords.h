#pragma once

#include "engine/ErrorList.h"

// The head of an error list's chain of records; the list's own walks (clearing, the report)
// start from here.
struct ErrorListRecords {
    static ErrorRecord* First(const Zu_ErrorList& list) { return list.first; }
};
