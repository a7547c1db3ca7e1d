#include "support/DemoCopy.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Shards of the test programs run at once: one of them writes the folder while the others wait.
class FileLock {
public:
    explicit FileLock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// The kept folder of this build of make_demo: a rebuilt writer gets a folder of its own.
fs::path KeptFolder(const fs::path& makeDemo, std::error_code& ec) {
    const auto size = fs::file_size(makeDemo, ec);
    if (ec) return {};
    const auto time = fs::last_write_time(makeDemo, ec).time_since_epoch().count();
    if (ec) return {};
    return fs::path(KARDOL_BINARY_DIR) / "demo-folders" / (std::to_string(size) + "-" + std::to_string(time));
}

} // namespace

bool CopyDemoFolder(const fs::path& dest) {
    const fs::path makeDemo = fs::path(KARDOL_BINARY_DIR) / "tools/make_demo/make_demo";
    std::error_code ec;
    const fs::path kept = KeptFolder(makeDemo, ec);
    if (ec) return false;
    fs::create_directories(kept.parent_path(), ec);
    {
        FileLock lock(kept.parent_path() / "lock");
        if (!fs::is_directory(kept)) {
            // Folders of earlier builds go; the new one appears whole or not at all.
            for (const auto& old : fs::directory_iterator(kept.parent_path(), ec))
                if (old.is_directory()) fs::remove_all(old.path(), ec);
            const fs::path partial = kept.string() + ".partial";
            const std::string command = makeDemo.string() + " " + partial.string() + " > /dev/null";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "make_demo could not write %s\n", partial.c_str());
                return false;
            }
            fs::rename(partial, kept, ec);
            if (ec) {
                std::fprintf(stderr, "demo folder %s: %s\n", kept.c_str(), ec.message().c_str());
                return false;
            }
        }
    }
    fs::create_directories(dest, ec);
    fs::copy(kept, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    // A full disk shows here first: say so, not only that a test's set-up failed.
    if (ec) std::fprintf(stderr, "demo folder copy to %s: %s\n", dest.c_str(), ec.message().c_str());
    return !ec;
}

} // namespace testsupport
