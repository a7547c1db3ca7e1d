#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// What the message boxes keep: every box shown, and the answers queued for headless boxes (a box
// with none queued answers with its first button).
namespace platform {

struct ShownMessageBox {
    std::string text;
    std::string caption;
    uint32_t type = 0;
};

struct MessageBoxState {
    std::mutex lock;
    std::deque<int> answers;
    std::vector<ShownMessageBox> shown;
};
MessageBoxState& MessageBoxes();

} // namespace platform
