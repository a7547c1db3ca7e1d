// The demo's movies as the game opens them: each fills the place where the game plays it on the
// 800 x 600 screen (the opening doubled at (140, 130), the end banners and their mattes at
// (150, 136), the act's sky at (50, 85)), and a matte matches its movie.
#include "DemoMovies.h"
#include "platform/Avi.h"
#include "support/TempFolder.h"
#include "tools/gamefiles/GameFileWriters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace platform;

struct Shape {
    int32_t width = 0, height = 0, frames = 0;
    uint16_t bits = 0;
    uint32_t compression = ~0u;
};

Shape Read(const std::string& file) {
    Shape s;
    PAVISTREAM video = nullptr;
    if (AVIStreamOpenFromFile(&video, file.c_str(), streamtypeVIDEO, 0, 0, nullptr) != AVIERR_OK) return s;
    int32_t size = 0;
    std::vector<uint8_t> format;
    if (AVIStreamReadFormat(video, 0, nullptr, &size) == AVIERR_OK && size >= 40) {
        format.resize(size_t(size));
        if (AVIStreamReadFormat(video, 0, format.data(), &size) == AVIERR_OK) {
            s.width = int32_t(ReadLe32(format.data(), kBmiWidth));
            s.height = int32_t(ReadLe32(format.data(), kBmiHeight));
            s.bits = ReadLe16(format.data(), kBmiBitCount);
            s.compression = ReadLe32(format.data(), kBmiCompression);
            s.frames = AVIStreamLength(video);
        }
    }
    AVIStreamRelease(video);
    return s;
}

TEST(DemoMovies, EachFillsItsPlaceOnTheScreenInTheFormTheGameReads) {
    testsupport::TempFolder folder;
    size_t total = 0;
    for (const auto& [name, bytes] : demomovies::Movies()) {
        gamefiles::WriteBytes(name.c_str(), bytes);
        total += bytes.size();
    }
    const struct {
        const char* file;
        int x, y, zoom;
    } places[] = {{"open.avi", 140, 130, 2},      {"Victory.avi", 150, 136, 1},
                  {"Victory_a.avi", 150, 136, 1}, {"Failure.avi", 150, 136, 1},
                  {"Failure_a.avi", 150, 136, 1}, {"Victory-1.avi", 50, 85, 1},
                  {"Failure_2.avi", 50, 85, 1}};
    std::map<std::string, Shape> shapes;
    for (const auto& p : places) {
        SCOPED_TRACE(p.file);
        const Shape s = shapes[p.file] = Read(p.file);
        EXPECT_EQ(s.bits, 24);
        EXPECT_EQ(s.compression, uint32_t(BI_RGB));
        EXPECT_GT(s.frames, 1);
        // As far right and down as the place is from the left and the top, within a few pixels.
        EXPECT_NEAR(p.x + s.width * p.zoom, 800 - p.x, 8);
        EXPECT_NEAR(p.y + s.height * p.zoom, 600 - p.y, 8);
    }
    for (const auto& [movie, matte] :
         {std::pair{"Victory.avi", "Victory_a.avi"}, {"Failure.avi", "Failure_a.avi"}}) {
        EXPECT_EQ(shapes[movie].width, shapes[matte].width);
        EXPECT_EQ(shapes[movie].height, shapes[matte].height);
        EXPECT_EQ(shapes[movie].frames, shapes[matte].frames);
    }
    // Stored whole, the frames are few: the folder stays small.
    EXPECT_LT(total, size_t(40) << 20);
}

} // namespace
