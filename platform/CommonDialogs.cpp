#include "platform/CommonDialogs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace platform {

namespace {

std::mutex pickerMutex;
std::deque<std::string> answers;
ShownFileDialog lastShown;
std::atomic<FileDialogBackend> fileBackend{nullptr};

// The name part of a path, after its last folder separator.
std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The picker adds the default extension to a name typed without one.
std::string WithDefaultExtension(std::string path, const char* extension) {
    if (!extension || !*extension || path.empty()) return path;
    if (NameOf(path).find('.') == std::string::npos) path += std::string(".") + extension;
    return path;
}

BOOL Answer(OPENFILENAMEA* dialog, const std::string& chosen) {
    const std::string path = WithDefaultExtension(chosen, dialog->defaultExtension);
    if (path.empty() || path.size() + 1 > dialog->maxFile) return 0;
    std::copy(path.begin(), path.end(), dialog->file);
    dialog->file[path.size()] = '\0';
    if (dialog->fileTitle && dialog->maxFileTitle > 0) {
        const std::string name = NameOf(path);
        const size_t n = std::min<size_t>(name.size(), dialog->maxFileTitle - 1);
        std::copy_n(name.begin(), n, dialog->fileTitle);
        dialog->fileTitle[n] = '\0';
    }
    return 1;
}

BOOL Pick(OPENFILENAMEA* dialog, bool save) {
    if (!dialog || !dialog->file || dialog->maxFile == 0) return 0;
    std::string chosen;
    {
        std::lock_guard lock(pickerMutex);
        lastShown = ShownFileDialog{save, dialog->flags};
    }
    if (FileDialogBackend backend = fileBackend.load()) {
        // The backend writes the path it was given; the common part checks and completes it.
        if (!backend(dialog, save)) return 0;
        chosen.assign(dialog->file, strnlen(dialog->file, dialog->maxFile));
    } else {
        std::lock_guard lock(pickerMutex);
        if (answers.empty()) return 0;
        chosen = std::move(answers.front());
        answers.pop_front();
    }
    return Answer(dialog, chosen);
}

} // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
    return Pick(dialog, false);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) {
    return Pick(dialog, true);
}

void SetFileDialogBackend(FileDialogBackend backend) {
    fileBackend = backend;
}

void QueueFileDialogAnswer(const std::string& path) {
    std::lock_guard lock(pickerMutex);
    answers.push_back(path);
}

ShownFileDialog LastFileDialog() {
    std::lock_guard lock(pickerMutex);
    return lastShown;
}

void ResetFileDialogsForTest() {
    std::lock_guard lock(pickerMutex);
    answers.clear();
    lastShown = ShownFileDialog{};
}

} // namespace platform
