#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace testsupport {

using FolderFiles = std::map<std::string, std::string>;

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file (with its bytes) and folder (named with a "/" at its end) under the working folder
// but the error list: the sets, and whatever a save left beside them.
inline FolderFiles EverythingHere() {
    namespace fs = std::filesystem;
    FolderFiles files;
    for (const auto& e : fs::recursive_directory_iterator("."))
        if (e.path().filename() != "Error.lst")
            files[e.path().lexically_relative(".").generic_string() + (e.is_directory() ? "/" : "")] =
                e.is_regular_file() ? ReadBytes(e.path()) : "";
    return files;
}

} // namespace testsupport
