#include "platform/MovieCodecs.h"
#include "support/DemoBriefRun.h"
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>

using namespace platform;

using testsupport::ReadAll;

// The program's own load; this test program does not link FFmpeg, so the table is all it has.
TEST(MovieCodecs, EveryFunctionIsFoundInItsOwnLibrary) {
    const MovieCodecsLoad& load = SharedMovieCodecs();
    ASSERT_TRUE(load.loaded) << load.error;
    EXPECT_EQ(load.error, "");

    auto check = [&](MovieLibrary library, const char* name, void* address) {
        ASSERT_NE(address, nullptr) << name;
        Dl_info info{};
        ASSERT_NE(dladdr(address, &info), 0) << name;
        EXPECT_NE(std::string(info.dli_fname).find(kMovieLibraryNames[library]), std::string::npos)
            << name << " resolved in " << info.dli_fname;
    };
#define KARDOL_CHECK_MOVIE_CODEC(library, name)                                                              \
    check(library, #name, reinterpret_cast<void*>(load.codecs.name));
    KARDOL_MOVIE_CODEC_FUNCTIONS(KARDOL_CHECK_MOVIE_CODEC)
#undef KARDOL_CHECK_MOVIE_CODEC
    // Loading again hands out the same table.
    EXPECT_EQ(&SharedMovieCodecs(), &load);
    // The pointers are callable as declared: the reader's own first questions get answers.
    EXPECT_NE(load.codecs.av_find_input_format("avi"), nullptr);
    EXPECT_NE(load.codecs.avcodec_find_decoder(AV_CODEC_ID_MSVIDEO1), nullptr);
    const AVCodecTag* const tags[] = {load.codecs.avformat_get_riff_video_tags(), nullptr};
    EXPECT_EQ(load.codecs.av_codec_get_id(tags, MKTAG('C', 'R', 'A', 'M')), AV_CODEC_ID_MSVIDEO1);
}

TEST(MovieCodecs, AFailedLoadNamesTheLibraryAndLeavesNoFunction) {
    struct Case {
        MovieLibrary replaced;
        const char* name;
        const char* said;
    };
    // A name that does not load, and a library that loads but defines none of the functions.
    const Case cases[] = {{kSwScale, "libswscale.so.999", "cannot load libswscale.so.999"},
                          {kAvFormat, "libc.so.6", "libc.so.6 has no av_codec_get_id"}};
    for (const Case& c : cases) {
        MovieLibraryNames names = kMovieLibraryNames;
        names[c.replaced] = c.name;
        const MovieCodecsLoad load = LoadMovieCodecs(names);
        EXPECT_FALSE(load.loaded) << c.name;
        EXPECT_NE(load.error.find(c.said), std::string::npos) << load.error;
#define KARDOL_CHECK_MOVIE_CODEC(library, name) EXPECT_EQ(load.codecs.name, nullptr) << #name;
        KARDOL_MOVIE_CODEC_FUNCTIONS(KARDOL_CHECK_MOVIE_CODEC)
#undef KARDOL_CHECK_MOVIE_CODEC
    }
}

// The game on the demo folder, where the start-up movie plays before the main menu, once with the
// decoder libraries and once where the last of them is damaged: the second run says so on one line,
// skips the movie and comes to the same menu (only the animated cursor may stand elsewhere in its
// cycle).
TEST(MovieCodecs, WithoutTheLibrariesTheGameSkipsItsMoviesAndComesToItsMenu) {
    const testsupport::TempFolder folder{testsupport::TempFolder::Stay};
    const std::filesystem::path root = folder.path();
    ASSERT_TRUE(testsupport::CopyDemoFolder(root / "demo"));
    std::filesystem::create_directories(root / "libs");
    std::ofstream(root / "libs" / kMovieLibraryNames[kAvFormat]) << "not a library\n";
    ASSERT_EQ(testsupport::PlayDemoBriefly(root, "with", ""), 0) << ReadAll(root / "demo" / "with.log");
    ASSERT_EQ(testsupport::PlayDemoBriefly(root, "without", "LD_LIBRARY_PATH=" + (root / "libs").string()), 0)
        << ReadAll(root / "demo" / "without.log");

    EXPECT_EQ(ReadAll(root / "demo" / "with.log").find("movies:"), std::string::npos);
    const auto told = testsupport::LinesStartingWith(ReadAll(root / "demo" / "without.log"), "movies:");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(kMovieLibraryNames[kAvFormat]), std::string::npos) << told[0];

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
