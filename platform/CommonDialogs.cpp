#include "platform/CommonDialogs.h"

#include "platform/FilePickerState.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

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
    // The game opens its files by their names in its own folder; a file elsewhere keeps its full
    // path, which the game's file layer refuses, so nothing is read or written in its place.
    std::string path = WithDefaultExtension(chosen, dialog->defaultExtension);
    if (auto inFolder = GameFolderName(path)) path = std::move(*inFolder);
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
    FilePickerState& state = FilePickers();
    {
        std::lock_guard lock(state.lock);
        state.lastShown = ShownFileDialog{save, dialog->flags};
    }
    if (FileDialogBackend backend = fileBackend.load()) {
        // The backend writes the path it was given; the common part checks and completes it.
        if (!backend(dialog, save)) return 0;
        chosen.assign(dialog->file, strnlen(dialog->file, dialog->maxFile));
    } else {
        std::lock_guard lock(state.lock);
        if (state.answers.empty()) return 0;
        chosen = std::move(state.answers.front());
        state.answers.pop_front();
    }
    return Answer(dialog, chosen);
}

} // namespace

std::optional<std::string> GameFolderName(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return std::nullopt;
    const fs::path given(path);
    std::error_code ec;
    if (given.is_relative()) {
        const fs::path plain = given.lexically_normal();
        if (plain.empty() || *plain.begin() == "..") return std::nullopt;
        return path;
    }
    const fs::path folder = fs::weakly_canonical(fs::current_path(ec), ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::weakly_canonical(given, ec);
    if (ec) return std::nullopt;
    const fs::path inside = file.lexically_relative(folder);
    if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;
    return inside.generic_string();
}

bool HiddenFromFilePicker(std::string_view folder) {
    const auto ends = [&](std::string_view end) {
        return folder.size() > end.size() + 1 && folder.substr(folder.size() - end.size()) == end;
    };
    return (folder.starts_with('.') && (ends(".new-files") || ends(".old-files"))) || folder == "~stageset" ||
           folder == "~stagekeep";
}

FilePickerState& FilePickers() {
    static FilePickerState state;
    return state;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
    return Pick(dialog, false);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) {
    return Pick(dialog, true);
}

void SetFileDialogBackend(FileDialogBackend backend) {
    fileBackend = backend;
}

} // namespace platform
