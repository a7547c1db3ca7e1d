/*
 * These tests check GraphicsDevicePresent against throwaway device folders. DeviceFolder creates
 * the listed entries under a fresh mkdtemp folder and deletes the whole tree when it goes out of
 * scope. Only files named like dri/card*, dri/renderD* or nvidia* count as a device. An empty dri
 * folder, a subfolder of it, or unrelated names do not count, and a missing folder gives false.
 */
#include "platform/RendererChoice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A device folder holding the given entries (folders end in '/'), removed afterwards.
class DeviceFolder {
public:
    explicit DeviceFolder(const std::vector<std::string>& entries) {
        char pattern[] = "/tmp/kardol-devices-XXXXXX";
        // mkdtemp rewrites the pattern in place. If it fails, root_ stays empty and the destructor
        // removes nothing.
        root_ = mkdtemp(pattern) ? pattern : "";
        for (const std::string& e : entries) {
            const fs::path p = root_ / e;
            // A trailing '/' marks a folder. Any other entry becomes a one-byte file, with its
            // parent folders made first.
            if (e.back() == '/') {
                fs::create_directories(p);
            } else {
                fs::create_directories(p.parent_path());
                std::ofstream(p).put('\n');
            }
        }
    }
    ~DeviceFolder() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    std::string Path() const { return root_.string(); }

private:
    fs::path root_;
};

TEST(RendererChoice, AGraphicsDeviceIsACardARenderNodeOrNvidias) {
    struct Case {
        std::vector<std::string> entries;
        bool present;
    };
    const Case cases[] = {
        {{}, false},
        {{"null", "tty0", "input/"}, false},
        {{"dri/"}, false},
        {{"dri/by-path/"}, false},
        {{"dri/renderD128"}, true},
        {{"dri/card0"}, true},
        {{"dri/card1", "dri/renderD129"}, true},
        {{"nvidiactl"}, true},
        {{"nvidia0"}, true},
    };
    for (const Case& c : cases) {
        const DeviceFolder devices(c.entries);
        // The entry names are joined only for the failure message.
        std::string names;
        for (const std::string& e : c.entries)
            names += e + " ";
        EXPECT_EQ(platform::GraphicsDevicePresent(devices.Path()), c.present) << names;
    }
    EXPECT_FALSE(platform::GraphicsDevicePresent("/nonexistent-kardol-devices"));
}

} // namespace
