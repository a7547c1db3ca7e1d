/*
 * These tests check the registry calls against a file named by the KARDOL_REGISTRY variable.
 * RegistryFile points that variable at a temporary file for one test and restores it afterwards,
 * and QueryString reads a string value back for checking. Strings, dwords and binary values must
 * round-trip exactly, and keys and value names must match regardless of case. Each root keeps its
 * own keys, and the file path comes from the environment. A write that cannot finish (a file size
 * limit, a failing flush or a failing rename) must report failure and leave the old file
 * untouched, with nothing beside it.
 */
#include "platform/Registry.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;

namespace {

// Points the registry at a file of its own for the test.
class RegistryFile {
public:
    // The old value is saved before it is overwritten, so the destructor can put it back.
    RegistryFile() {
        const char* old = std::getenv("KARDOL_REGISTRY");
        if (old) previous_ = old;
        path_ = (folder_.path() / "registry.ini").string();
        setenv("KARDOL_REGISTRY", path_.c_str(), 1);
    }
    // A variable that was set but empty counts as unset here and is removed rather than restored.
    ~RegistryFile() {
        if (previous_.empty())
            unsetenv("KARDOL_REGISTRY");
        else
            setenv("KARDOL_REGISTRY", previous_.c_str(), 1);
    }
    const std::string& path() const { return path_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    testsupport::TempFolder folder_{testsupport::TempFolder::Stay};
    std::string path_;
    std::string previous_;
};

// Any failure returns "<missing>", including a value longer than the 300-byte buffer. The reported
// size counts a terminating byte that is dropped here: "kept", written as 4 bytes, comes back with
// size 5 and gives a 4-character string.
std::string QueryString(HKEY key, const char* name) {
    char buffer[300] = {};
    uint32_t size = sizeof buffer;
    uint32_t type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<uint8_t*>(buffer), &size) !=
        ERROR_SUCCESS)
        return "<missing>";
    EXPECT_EQ(type, REG_SZ);
    return std::string(buffer, size - 1);
}

} // namespace

TEST(Registry, ValuesRoundTripThroughTheFileByteForByte) {
    RegistryFile file;
    HKEY key = nullptr;
    // Opening the key must fail first, which shows that the fresh file starts without it.
    ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "Software\\VelmoraII", &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "Software\\VelmoraII", &key), ERROR_SUCCESS);
    const std::string big5 = "C:\\\xB9\x43\xC0\xB8\\Game%=x"; // 遊戲 with a percent and an equals sign
    ASSERT_EQ(RegSetValueExA(key, "WorkPath", 0, REG_SZ, reinterpret_cast<const uint8_t*>(big5.c_str()),
                             static_cast<uint32_t>(big5.size())),
              ERROR_SUCCESS);
    // Four distinct bytes, so any change of byte order on the way through the file would show.
    const uint32_t version = 0x01020304;
    ASSERT_EQ(RegSetValueExA(key, "GameVersion", 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&version), 4),
              ERROR_SUCCESS);
    // Zero, newline, carriage return, '%', 0xFF and brackets: bytes that a line-based text file
    // would misread if they were stored raw.
    const uint8_t binary[] = {0, 10, 13, 0x25, 0xFF, '[', ']'};
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
    RegCloseKey(key);
    // Each completed write leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(file.path() + ".tmp"));

    // Keys and value names are found whatever their case.
    ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "software\\velmoraii", &key), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(key, "workpath"), big5);
    // A size of 4 fits the dword exactly.
    uint32_t dword = 0, size = 4, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "GameVersion", nullptr, &type, reinterpret_cast<uint8_t*>(&dword), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(dword, version);
    uint8_t back[16] = {};
    size = sizeof back;
    ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, back, &size), ERROR_SUCCESS);
    ASSERT_EQ(size, sizeof binary);
    EXPECT_EQ(std::memcmp(back, binary, sizeof binary), 0);
    // Too small a buffer answers the size it needs.
    size = 3;
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, back, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof binary);
    // The size left over from the call above is 7, yet an absent name still reports not found
    // rather than more data.
    EXPECT_EQ(RegQueryValueExA(key, "Nothing", nullptr, &type, back, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // Another root keeps its own keys.
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\VelmoraII", &key), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, TheFileComesFromTheEnvironment) {
    const char* old = std::getenv("KARDOL_REGISTRY");
    const std::string keep = old ? old : "";
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string keepXdg = oldXdg ? oldXdg : "";
    unsetenv("KARDOL_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(RegistryFilePath(), "/somewhere/config/kardol/registry.ini");
    setenv("KARDOL_REGISTRY", "/tmp/x.ini", 1);
    EXPECT_EQ(RegistryFilePath(), "/tmp/x.ini");
    if (keep.empty())
        unsetenv("KARDOL_REGISTRY");
    else
        setenv("KARDOL_REGISTRY", keep.c_str(), 1);
    if (keepXdg.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1);
}

TEST(Registry, AWriteThatCannotFinishFailsAndLeavesTheFileAsItWas) {
    RegistryFile file;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Kept", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const uint8_t*>("kept"), 4),
              ERROR_SUCCESS);
    auto contents = [&] {
        std::ifstream in(file.path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = contents();
    ASSERT_FALSE(before.empty());

    // A file size limit stands in for a full disk: the new file cannot be written whole.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The limit is the current file size plus 16 bytes, so a new file carrying the 600-byte value
    // cannot be written whole.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = before.size() + 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(600, 'x'); // small enough to wait in the stream's buffer
    const long result = RegSetValueExA(key, "Big", 0, REG_SZ, reinterpret_cast<const uint8_t*>(big.data()),
                                       uint32_t(big.size()));
    // The limit and the signal handler are restored before the checks, so the reads below run
    // without them.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(result, ERROR_SUCCESS);
    // The file must be unchanged byte for byte, and the old value must still read back.
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(QueryString(key, "Name"), "kept");
    EXPECT_FALSE(std::filesystem::exists(file.path() + ".tmp"));
    RegCloseKey(key);
}

// A disk that takes the new store's bytes but then reports it could not keep them, or refuses to
// put the new file in place: the write fails and the old store stays, with no other file beside it.
TEST(Registry, AStoreTheDiskCouldNotKeepLeavesTheOldOne) {
    using namespace testsupport::filefaults;
    // Each case names the system call that fails during the second write.
    const struct {
        const char* label;
        Call call;
    } cases[] = {{"the flush fails", Call::Fsync}, {"the rename fails", Call::Rename}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RegistryFile file;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Kept", &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const uint8_t*>("kept"), 4),
                  ERROR_SUCCESS);
        const std::string before = testsupport::TempFolder::Read(file.path());
        long result = ERROR_SUCCESS;
        {
            // The braces limit the injected fault to this one write.
            Scoped fault(Fault::FailOne, 1, c.call);
            result = RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const uint8_t*>("new"), 3);
        }
        EXPECT_NE(result, ERROR_SUCCESS);
        EXPECT_EQ(testsupport::TempFolder::Read(file.path()), before);
        EXPECT_EQ(QueryString(key, "Name"), "kept");
        // Exactly one entry may remain in the folder, the registry file itself, with no temporary
        // file left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.folder()),
                                std::filesystem::directory_iterator()),
                  1);
        RegCloseKey(key);
    }
}
