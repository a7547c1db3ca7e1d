#pragma once

#include <cstdint>
#include <string>

// Message boxes drawn with the dialogs' face, which has every Big5 character: over the main
// window's picture when the overlay draws there, else in a small window of their own.
namespace platform {

// Runs the box (UTF-8 texts, the MB_ type's buttons) until a button, Enter (the first button), Esc
// or the close box answers it; 0 when no box could be shown. Main thread only.
int RunImGuiMessageBox(const std::string& text, const std::string& caption, uint32_t type);

} // namespace platform
