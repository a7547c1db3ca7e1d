#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

// What the file pickers keep between calls: the answers queued for headless pickers (an empty
// path cancels) and the kind of the last picker shown.
namespace platform {

struct ShownFileDialog {
    bool save = false;
    uint32_t flags = 0;
};

struct FilePickerState {
    std::mutex lock;
    std::deque<std::string> answers;
    ShownFileDialog lastShown;
};
FilePickerState& FilePickers();

} // namespace platform
