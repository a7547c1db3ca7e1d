#pragma once

#include "engine/ErrorListRecords.h"

namespace testsupport {

// The first record of an error list (none when it is empty); each record links to the next.
inline const ErrorRecord* FirstErrorRecord(const Zu_ErrorList& list) {
    return ErrorListRecords::First(list);
}

} // namespace testsupport
