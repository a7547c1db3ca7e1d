#pragma once

#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// A suite whose cases each play on a game folder of their own: the demo folder is made once for the
// suite, and each case's folder is second names of its files, which every writer of the game
// replaces by renaming, never writes through.
template <class Suite>
class DemoFolderSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo_ = new TempFolder(TempFolder::Stay);
        ASSERT_TRUE(CopyDemoFolder(demo_->path() / "demo"));
    }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }

    static void LinkDemoTo(const std::filesystem::path& game) {
        const std::string copy = "cp -al '" + (demo_->path() / "demo").string() + "' '" + game.string() + "'";
        ASSERT_EQ(std::system(copy.c_str()), 0);
    }

private:
    static inline TempFolder* demo_ = nullptr;
};

} // namespace testsupport
