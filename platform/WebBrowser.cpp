#include "platform/WebBrowser.h"

#include "platform/ProgramLaunch.h"
#include "platform/Registry.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

// The default value of the "http" open command, at most 100 bytes; empty when there is none.
std::string RegisteredOpenCommand() {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", &key) != ERROR_SUCCESS) return {};
    char text[101] = {};
    uint32_t size = 100;
    uint32_t type = 0;
    const long result =
        RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<uint8_t*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return {};
    return std::string(text, std::find(text, text + std::min<uint32_t>(size, 100), '\0'));
}

// A folder written the Windows way reads here with '/' and without the quote that opens it.
std::string LocalFolder(std::string folder) {
    folder.erase(std::remove(folder.begin(), folder.end(), '"'), folder.end());
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

// A bare program name as the shell finds it on the PATH; empty when it is nowhere.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t from = 0;
    while (from <= folders.size()) {
        const size_t colon = std::min(folders.find(':', from), folders.size());
        const std::string folder = folders.substr(from, colon - from);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = colon + 1;
    }
    return {};
}

} // namespace

OpenCommand ParseOpenCommand(const std::string& text) {
    OpenCommand c;
    const size_t slash = text.rfind('\\');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (slash != std::string::npos) c.folder = text.substr(0, slash + 1);
    const size_t quote = text.find('"', start);
    c.program = text.substr(start, quote == std::string::npos ? std::string::npos : quote - start);
    return c;
}

bool OpenWebPage(const std::string& url) {
    const std::string command = RegisteredOpenCommand();
    if (command.empty()) {
        const std::string opener = OnPath("xdg-open");
        return !opener.empty() && LaunchProgram(opener, {url});
    }
    const OpenCommand c = ParseOpenCommand(command);
    if (c.program.empty()) return false;
    const std::string folder = LocalFolder(c.folder);
    // The program is started from its own folder, as the game's shell would; a bare name is looked
    // for on the PATH.
    if (!folder.empty()) return LaunchProgram("./" + c.program, {url}, folder);
    const std::string program = c.program.find('/') == std::string::npos ? OnPath(c.program) : c.program;
    return !program.empty() && LaunchProgram(program, {url});
}

} // namespace platform
