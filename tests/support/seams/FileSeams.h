#pragma once

#include "platform/Files.h"

namespace platform {

// Creates (or empties) a file and opens it for reading and writing, as a program writing in place
// would; the attribute is ignored.
HFILE _lcreat(const char* name, int attribute);

} // namespace platform
