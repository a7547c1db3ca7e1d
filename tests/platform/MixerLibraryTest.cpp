#include "platform/MixerLibrary.h"
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace platform;

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The program's own load; this test program does not link SDL_mixer, so the table is all it has.
TEST(MixerLibrary, EveryFunctionIsFoundInTheMixerLibrary) {
    StartLoadingMixer();
    ASSERT_TRUE(MixerLoaded());
    const MixerFunctions& mix = Mixer();
    auto check = [&](const char* name, void* address) {
        ASSERT_NE(address, nullptr) << name;
        Dl_info info{};
        ASSERT_NE(dladdr(address, &info), 0) << name;
        EXPECT_NE(std::string(info.dli_fname).find(kMixerLibraryName), std::string::npos)
            << name << " resolved in " << info.dli_fname;
    };
#define KARDOL_CHECK_MIXER_FUNCTION(name) check(#name, reinterpret_cast<void*>(mix.name));
    KARDOL_MIXER_FUNCTIONS(KARDOL_CHECK_MIXER_FUNCTION)
#undef KARDOL_CHECK_MIXER_FUNCTION
    // Asking again hands out the same table, and its pointers are callable as declared.
    EXPECT_EQ(&Mixer(), &mix);
    EXPECT_EQ(mix.Mix_PlayingMusic(), 0);
}

// The game on the demo folder to its main menu, once with the sound library and once where it is
// damaged: the second run says so on one line, stays silent and comes to the same menu (only the
// animated cursor may stand elsewhere in its cycle).
TEST(MixerLibrary, WithoutTheLibraryTheGameIsSilentAndComesToItsMenu) {
    const testsupport::TempFolder folder{testsupport::TempFolder::Stay};
    const std::filesystem::path root = folder.path();
    ASSERT_TRUE(testsupport::CopyDemoFolder(root / "demo"));
    std::filesystem::remove(root / "demo" / "open.avi");
    std::filesystem::create_directories(root / "run");
    std::filesystem::create_directories(root / "libs");
    std::ofstream(root / "libs" / kMixerLibraryName) << "not a library\n";
    auto play = [&](const std::string& name, const std::string& env) {
        const std::string command =
            "cd " + (root / "demo").string() + " && XDG_RUNTIME_DIR=" + (root / "run").string() +
            " KARDOL_REGISTRY=" + (root / "registry.ini").string() +
            " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
            "KARDOL_FRAMES=40 KARDOL_DUMP=" +
            name + ".bmp " + env + " " + KARDOL_BINARY_DIR + "/Kardol > " + name + ".log 2>&1";
        return std::system(command.c_str());
    };
    ASSERT_EQ(play("with", ""), 0) << ReadAll(root / "demo" / "with.log");
    ASSERT_EQ(play("without", "LD_LIBRARY_PATH=" + (root / "libs").string()), 0)
        << ReadAll(root / "demo" / "without.log");

    EXPECT_EQ(ReadAll(root / "demo" / "with.log").find("audio:"), std::string::npos);
    std::istringstream log(ReadAll(root / "demo" / "without.log"));
    int told = 0;
    for (std::string line; std::getline(log, line);)
        if (line.rfind("audio:", 0) == 0) {
            ++told;
            EXPECT_NE(line.find(kMixerLibraryName), std::string::npos) << line;
        }
    EXPECT_EQ(told, 1);

    const std::string with = ReadAll(root / "demo" / "with.bmp");
    const std::string without = ReadAll(root / "demo" / "without.bmp");
    ASSERT_EQ(with.size(), without.size());
    ASSERT_GE(with.size(), 54u + 800u * 600u * 3u);
    const size_t offset = uint8_t(with[10]) | (uint8_t(with[11]) << 8) | (uint8_t(with[12]) << 16);
    int left = 800, right = -1, top = 600, bottom = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const size_t at = offset + size_t(y) * 2400 + size_t(x) * 3;
            if (with.compare(at, 3, without, at, 3) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right >= 0) {
        EXPECT_LE(right - left, 32);
        EXPECT_LE(bottom - top, 32);
    }
}
