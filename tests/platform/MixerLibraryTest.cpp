#include "platform/MixerLibrary.h"
#include "platform/AudioDevice.h"
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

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

// This test program does not link the mixer either: the table is all it has.
TEST(MixerLibrary, EveryFunctionIsFoundInTheMixer) {
    const MixerLibraryLoad& load = SharedMixerLibrary();
    ASSERT_TRUE(load.loaded) << load.error;
    EXPECT_EQ(&SharedMixerLibrary(), &load);
    auto check = [&](const char* name, void* address) {
        ASSERT_NE(address, nullptr) << name;
        Dl_info info{};
        ASSERT_NE(dladdr(address, &info), 0) << name;
        EXPECT_NE(std::string(info.dli_fname).find("libSDL2_mixer"), std::string::npos)
            << name << " resolved in " << info.dli_fname;
    };
#define KARDOL_CHECK_MIXER(name) check(#name, reinterpret_cast<void*>(load.mix.name));
    KARDOL_MIXER_FUNCTIONS(KARDOL_CHECK_MIXER)
#undef KARDOL_CHECK_MIXER
}

TEST(MixerLibrary, AFailedLoadNamesTheLibraryAndLeavesNoFunction) {
    struct Case {
        const char* name;
        const char* said;
    };
    // A name that does not load, and a library that loads but defines none of the functions.
    const Case cases[] = {{"libSDL2_mixer-2.0.so.999", "cannot load libSDL2_mixer-2.0.so.999"},
                          {"libc.so.6", "libc.so.6 has no Mix_AllocateChannels"}};
    for (const Case& c : cases) {
        const MixerLibraryLoad load = LoadMixerLibrary(c.name);
        EXPECT_FALSE(load.loaded) << c.name;
        EXPECT_NE(load.error.find(c.said), std::string::npos) << load.error;
#define KARDOL_CHECK_MIXER(name) EXPECT_EQ(load.mix.name, nullptr) << #name;
        KARDOL_MIXER_FUNCTIONS(KARDOL_CHECK_MIXER)
#undef KARDOL_CHECK_MIXER
    }
}

// The device opens behind the first holder's back; the first use waits for it, and a released
// device opens anew for the next holder.
TEST(MixerLibrary, TheDeviceIsOpenAtItsFirstUseAndAgainAfterARelease) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(AcquireMixer()) << round;
        const MixerFunctions* mix = Mixer();
        ASSERT_NE(mix, nullptr) << round;
        EXPECT_EQ(mix->Mix_AllocateChannels(-1), 32) << round;
        EXPECT_EQ(mix->Mix_Playing(-1), 0) << round;
        ReleaseMixer();
        EXPECT_EQ(Mixer(), nullptr) << round;
    }
}

// The game on the demo folder where the mixer's library is damaged: it says so on one line, plays
// without sound and comes to the same menu as with the library.
TEST(MixerLibrary, WithoutTheMixerTheGameIsSilentAndComesToItsMenu) {
    const testsupport::TempFolder folder{testsupport::TempFolder::Stay};
    const std::filesystem::path root = folder.path();
    ASSERT_TRUE(testsupport::CopyDemoFolder(root / "demo"));
    std::filesystem::create_directories(root / "run");
    std::filesystem::create_directories(root / "libs");
    std::ofstream(root / "libs" / kMixerLibraryName) << "not a library\n";
    auto play = [&](const std::string& name, const std::string& env) {
        const std::string command =
            "cd " + (root / "demo").string() + " && XDG_RUNTIME_DIR=" + (root / "run").string() +
            " KARDOL_REGISTRY=" + (root / "registry.ini").string() +
            " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_PACED=1 KARDOL_SEED=3 "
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
    ASSERT_GE(with.size(), 54u + 800u * 600u * 3u);
    EXPECT_TRUE(with == ReadAll(root / "demo" / "without.bmp")) << "the menus differ";
}
