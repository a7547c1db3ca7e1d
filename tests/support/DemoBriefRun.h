#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The game headless for 40 frames on ROOT/demo (a copy of the demo folder), with ENV's assignments
// added to its environment: what it says goes to ROOT/demo/NAME.log, its last picture to
// ROOT/demo/NAME.bmp. The shell's status.
int PlayDemoBriefly(const std::filesystem::path& root, const std::string& name, const std::string& env);

// A file's whole text; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& file);

// The lines of a text that begin with PREFIX.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix);

} // namespace testsupport
