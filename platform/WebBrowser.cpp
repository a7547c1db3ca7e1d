#include "platform/WebBrowser.h"

#include "platform/Registry.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

extern char** environ;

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

bool Spawn(const std::string& program, const std::string& folder, const std::string& url) {
    std::string path = program, argument = url;
    std::vector<char*> argv = {path.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    // A bare name is looked up on the PATH, a path is taken as it is.
    const int result = posix_spawnp(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return false;
    // The launcher is not waited for; its exit is collected so that it leaves nothing behind.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return true;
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
    if (command.empty()) return Spawn("xdg-open", std::string(), url);
    const OpenCommand c = ParseOpenCommand(command);
    if (c.program.empty()) return false;
    const std::string folder = LocalFolder(c.folder);
    // The program is started from its own folder, as the game's shell would.
    return Spawn(folder.empty() ? c.program : "./" + c.program, folder, url);
}

} // namespace platform
