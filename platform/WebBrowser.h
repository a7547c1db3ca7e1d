#pragma once

#include <string>

// Opening a web page in the user's browser, as ShellExecute "open" does for the game.
namespace platform {

// The program and folder of an "open" command text as the game reads it: the folder is the text
// up to and including its last backslash, the program the text after it up to the next double
// quote (with no backslash: from the start).
struct OpenCommand {
    std::string folder;
    std::string program;
};
OpenCommand ParseOpenCommand(const std::string& text);

// Starts the browser on `url`: the program that the default value of HKEY_CLASSES_ROOT
// "http\shell\open\command" names, or xdg-open from the PATH where that value is missing.
// False when there is no browser to start.
bool OpenWebPage(const std::string& url);

} // namespace platform
