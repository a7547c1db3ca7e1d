#include "support/KeptRunFolder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <system_error>
#include <vector>

namespace testsupport {

namespace {

class DropAtTestEnd : public ::testing::EmptyTestEventListener {
public:
    // Runs played side by side (one thread each) add their folders at once.
    std::mutex lock;
    std::vector<std::filesystem::path> folders;

    void OnTestEnd(const ::testing::TestInfo& test) override {
        const std::lock_guard<std::mutex> hold(lock);
        if (test.result() && test.result()->Passed()) {
            std::error_code ec;
            for (const auto& folder : folders)
                std::filesystem::remove_all(folder, ec);
        }
        folders.clear();
    }
};

} // namespace

void DropGameFolderIfPassed(const std::filesystem::path& game) {
    // The listener list owns it; it is made on the first run a test program plays.
    static DropAtTestEnd* const listener = [] {
        auto* made = new DropAtTestEnd;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    const std::lock_guard<std::mutex> hold(listener->lock);
    listener->folders.push_back(game);
}

} // namespace testsupport
