/*
 * Test access to the shared file-picker state, each under its lock: queue an answer, copy the last
 * picker shown, or clear both.
 */
#include "tests/support/seams/FileDialogSeams.h"

namespace platform {

void QueueFileDialogAnswer(const std::string& path) {
    std::lock_guard lock(FilePickers().lock);
    FilePickers().answers.push_back(path);
}

ShownFileDialog LastFileDialog() {
    std::lock_guard lock(FilePickers().lock);
    return FilePickers().lastShown;
}

void ResetFileDialogsForTest() {
    std::lock_guard lock(FilePickers().lock);
    FilePickers().answers.clear();
    FilePickers().lastShown = ShownFileDialog{};
}

} // namespace platform
