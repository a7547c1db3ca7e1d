#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The open and save file pickers. A filter is pairs of NUL-terminated strings ended by an empty
// one, as the common dialog takes them.
namespace platform {

constexpr uint32_t OFN_OVERWRITEPROMPT = 0x0002;
constexpr uint32_t OFN_HIDEREADONLY = 0x0004;
constexpr uint32_t OFN_CREATEPROMPT = 0x2000;

struct OPENFILENAMEA {
    HWND owner = nullptr;
    const char* filter = nullptr;
    uint32_t filterIndex = 0;
    char* file = nullptr; // the chosen path, in and out
    uint32_t maxFile = 0;
    char* fileTitle = nullptr; // the chosen file's name without its folder
    uint32_t maxFileTitle = 0;
    const char* initialDir = nullptr;
    const char* title = nullptr;
    uint32_t flags = 0;
    const char* defaultExtension = nullptr;
};

// Non-zero when the user chose a file (written into file and fileTitle; fileTitle is cut to its
// size, a path longer than file holds is refused rather than cut into another file's name).
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);

// The name the game's files go by for a chosen path: a path in the game's folder (the working
// folder) relative to it, whether given whole or relative; nothing for a path outside it. The
// pickers answer with this name where there is one.
std::optional<std::string> GameFolderName(const std::string& path);

// Folders the pickers do not list: the scratch and keep folders of a set of files being replaced
// (".NAME.new-files", ".NAME.old-files", platform/ReplaceSet.h), and those of the editor's stage
// saves of earlier versions ("~stageset", "~stagekeep"). They stand only while a set is at work or
// waits to be put back, and hold no file to open.
bool HiddenFromFilePicker(std::string_view folder);

// A backend with a display asks the person; null: headless, the next answer queued in the
// pickers' state (platform/FilePickerState.h) or cancelled. Returns non-zero when a path was chosen.
using FileDialogBackend = BOOL (*)(OPENFILENAMEA* dialog, bool save);
void SetFileDialogBackend(FileDialogBackend backend);

} // namespace platform
