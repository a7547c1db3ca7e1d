/*
 * _lcreat for tests maps the name through ResolvePath and opens the result with POSIX open.
 */
#include "tests/support/seams/FileSeams.h"

#include <fcntl.h>

namespace platform {

HFILE _lcreat(const char* name, int /*attribute*/) {
    const auto path = ResolvePath(name);
    if (!path) return HFILE_ERROR;
    // O_TRUNC empties an existing file, and the descriptor itself is the handle.
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd < 0 ? HFILE_ERROR : fd;
}

} // namespace platform
