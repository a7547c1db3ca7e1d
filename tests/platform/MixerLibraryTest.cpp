#include "platform/MixerLibrary.h"
#include "platform/AudioDevice.h"
#include "support/DemoBriefRun.h"
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>

using namespace platform;

using testsupport::ReadAll;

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
    std::filesystem::create_directories(root / "libs");
    std::ofstream(root / "libs" / kMixerLibraryName) << "not a library\n";
    // Paced, so that the two menus are the same picture to the pixel.
    const std::string paced = "KARDOL_PACED=1 KARDOL_SEED=3 ";
    ASSERT_EQ(testsupport::PlayDemoBriefly(root, "with", paced), 0) << ReadAll(root / "demo" / "with.log");
    ASSERT_EQ(
        testsupport::PlayDemoBriefly(root, "without", paced + "LD_LIBRARY_PATH=" + (root / "libs").string()),
        0)
        << ReadAll(root / "demo" / "without.log");

    EXPECT_EQ(ReadAll(root / "demo" / "with.log").find("audio:"), std::string::npos);
    const auto told = testsupport::LinesStartingWith(ReadAll(root / "demo" / "without.log"), "audio:");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(kMixerLibraryName), std::string::npos) << told[0];
    const std::string with = ReadAll(root / "demo" / "with.bmp");
    ASSERT_GE(with.size(), 54u + 800u * 600u * 3u);
    EXPECT_TRUE(with == ReadAll(root / "demo" / "without.bmp")) << "the menus differ";
}
