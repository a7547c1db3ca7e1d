#pragma once

#include <filesystem>

namespace testsupport {

// Fills `dest` with the folder tools/make_demo writes, as `make_demo DEST` would. The program runs
// once for each build of it; its folder is kept in the build folder and copied for every caller,
// since a sanitizer run of the writer costs seconds and dozens of tests start from its folder.
// False when make_demo fails or the copy cannot be made.
bool CopyDemoFolder(const std::filesystem::path& dest);

} // namespace testsupport
