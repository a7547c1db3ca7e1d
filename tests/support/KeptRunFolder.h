#pragma once

#include <filesystem>

namespace testsupport {

// A game folder copied under the build folder for a played run, kept there so that a person can
// look at what a failed run left. Dozens of runs each copy the demo folder, so the copy of a run
// whose test passed is removed when that test ends; the run's dumps and logs beside it stay.
void DropGameFolderIfPassed(const std::filesystem::path& game);

} // namespace testsupport
