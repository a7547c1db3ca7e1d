#include "engine/AviFile.h"
#include "engine/AviStream.h"
#include "engine/AviSystem.h"
#include "fuzz/seeds/builders/MediaFixtures.h"
#include "platform/AudioDevice.h"
#include "platform/MmTimer.h"
#include "platform/Time.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "tests/support/seams/AudioSeams.h"
#include "tests/support/seams/TimerSeams.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kColour = 0xF08040;
constexpr uint16_t kBackground = 0x4208; // a dark grey in 5-6-5

uint32_t Solid(uint32_t, uint32_t, uint32_t) {
    return kColour;
}
// Quadrants: top-left black, top-right white, bottom-left grey, bottom-right dark.
uint32_t Quadrants(uint32_t, uint32_t x, uint32_t y) {
    if (y < 4) return x < 4 ? 0x000000 : 0xFFFFFF;
    return x < 4 ? 0x808080 : 0x101010;
}
uint32_t Numbered(uint32_t f, uint32_t x, uint32_t y) {
    return ((x * 30) << 16) | ((y * 30) << 8) | (f * 40);
}

Surface* MakeSurface(int w, int h, int layout, uint16_t fill) {
    auto* s = new Surface(w, h, layout, w * 2 + 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    DDSURFACEDESC2 d;
    s->Lock(nullptr, &d, DDLOCK_WAIT);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch)[x] = fill;
    s->Unlock(nullptr);
    return s;
}

uint16_t Mix5(uint16_t p, uint16_t d, int wr, int wg, int wb, bool is555) {
    uint32_t r = is555 ? 0x7C00 : 0xF800, g = is555 ? 0x03E0 : 0x07E0, b = 0x1F;
    auto mix = [](uint32_t p, uint32_t d, uint32_t mask, int w) {
        return (((p & mask) * w + (d & mask) * (32 - w)) >> 5) & mask;
    };
    return static_cast<uint16_t>(mix(p, d, r, wr) | mix(p, d, g, wg) | mix(p, d, b, wb));
}

bool Near565(uint16_t a, uint16_t b) {
    const auto close = [](int x, int y) { return std::abs(x - y) <= 1; };
    return close(a >> 11, b >> 11) && close((a >> 5) & 63, (b >> 5) & 63) && close(a & 31, b & 31);
}

class AviFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAudioBackend(AudioBackend::Null);
        TakeAudioCalls();
        screen = MakeSurface(24, 20, kLayout565, kBackground);
        TheAviSystem.SetTarget(nullptr, screen, nullptr);
    }
    void TearDown() override {
        screen->Release();
        TheAviSystem.sound = nullptr;
        SetAudioBackend(AudioBackend::Mixer);
    }
    std::string Avi(const std::string& name, fixtures::AviShape shape) {
        return folder.Put(name, fixtures::MakeAvi(shape));
    }
    fixtures::AviShape Shape(uint32_t (*pixel)(uint32_t, uint32_t, uint32_t), uint32_t frames = 4) {
        fixtures::AviShape s;
        s.pixel = pixel;
        s.frames = frames;
        return s;
    }
    uint16_t At(int x, int y) { return screen->PixelAt(x, y); }
    // Opens the movie in the decoding mode given and draws its first frame at (2, 3).
    bool DrawFirstFrame(const std::string& path, uint32_t mode) {
        Zu_AviFile clip;
        if (clip.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, mode, 0, 0, 0) != 1) return false;
        clip.Play(2, 3);
        const bool drawn = clip.DrawFrame(0, 0, screen, 565) == 1;
        clip.Stop();
        return drawn;
    }
    testsupport::TempFolder folder{testsupport::TempFolder::Stay};
    Surface* screen = nullptr;
};

} // namespace

TEST_F(AviFileTest, SixteenBitClipWithQuadrantMatteBlendsOverTheScreen) {
    std::string colour = Avi("c.avi", Shape(Solid));
    std::string matte = Avi("m.avi", Shape(Quadrants));
    Zu_AviFile clip;
    ASSERT_EQ(clip.Open(0, 0, colour.c_str(), matte.c_str(), &TheAviSystem, 0, 0, 2, 3), 1);
    ASSERT_TRUE(clip.HasColourStream());
    clip.Play(12, 13); // drawn at (12 - 2, 13 - 3) = (10, 10)
    EXPECT_EQ(clip.DrawFrame(0, 0, screen, 565), 1);
    clip.Stop();
    const uint16_t p = Pack16(0xF0, 0x80, 0x40, 565);
    EXPECT_EQ(At(10, 10), kBackground);                             // black keeps the screen
    EXPECT_EQ(At(15, 11), Mix5(p, kBackground, 31, 31, 31, false)); // white shows the clip
    EXPECT_EQ(At(11, 15), Mix5(p, kBackground, 16, 16, 16, false)); // grey mixes
    EXPECT_EQ(At(16, 16), Mix5(p, kBackground, 2, 2, 2, false));    // weights over 3 still mix
    EXPECT_EQ(At(9, 10), kBackground);                              // outside the clip
    EXPECT_EQ(At(18, 10), kBackground);
}

TEST_F(AviFileTest, TwentyFourBitClipWithMatteAndTheFiveFiveFiveLayout) {
    screen->Release();
    screen = MakeSurface(24, 20, kLayout555, 0x2108);
    TheAviSystem.SetTarget(nullptr, screen, nullptr);
    std::string colour = Avi("c.avi", Shape(Solid));
    std::string matte = Avi("m.avi", Shape(Quadrants));
    Zu_AviFile clip;
    clip.Open(0, 0, colour.c_str(), matte.c_str(), &TheAviSystem, 1, 1, 0, 0);
    clip.Play(0, 0);
    clip.DrawFrame(0, 0, screen, 555);
    clip.Stop();
    auto mix = [](uint32_t p, uint32_t d, uint32_t mask, int w) {
        return (((p & mask) * w + (d & mask) * (256 - w)) >> 8) & mask;
    };
    const uint16_t p = Pack16(0xF0, 0x80, 0x40, 555);
    auto expect = [&](int w) {
        return static_cast<uint16_t>(mix(p, 0x2108, 0x7C00, w) | mix(p, 0x2108, 0x03E0, w) |
                                     mix(p, 0x2108, 0x1F, w));
    };
    EXPECT_EQ(At(1, 1), 0x2108);
    EXPECT_EQ(At(5, 1), expect(255)); // no copy shortcut at 255
    EXPECT_EQ(At(1, 5), expect(128));
    EXPECT_EQ(At(5, 5), expect(16));
}

// FFmpeg writes plain frames top down (a negative height): the picture stands the right way up.
TEST_F(AviFileTest, TopDownFramesAsFfmpegWritesThemDrawUpright) {
    const std::string path = folder.str() + "/topdown.avi";
    std::filesystem::copy_file(KARDOL_SOURCE_DIR "/tests/fixtures/ffmpeg_topdown.avi", path);
    for (uint32_t mode : {0u, 1u}) { // 16- and 24-bit decoding
        SCOPED_TRACE(mode);
        ASSERT_TRUE(DrawFirstFrame(path, mode));
        EXPECT_EQ(At(2, 3), 0x07E0); // the green corner pixel
        EXPECT_EQ(At(9, 3), 0xF800); // the top half is red
        EXPECT_EQ(At(2, 5), 0xF800);
        EXPECT_EQ(At(2, 6), 0x001F); // the bottom half blue
        EXPECT_EQ(At(9, 8), 0x001F);
        EXPECT_EQ(At(2, 9), kBackground);
    }
}

// A grey movie as FFmpeg writes it (Y800, a positive height) holds its rows top down, as every
// picture named by a four-letter code does: its light top rows show at the top.
TEST_F(AviFileTest, GreyFramesAsFfmpegWritesThemDrawUpright) {
    const std::string path = folder.str() + "/grey.avi";
    std::filesystem::copy_file(KARDOL_SOURCE_DIR "/tests/fixtures/ffmpeg_gray.avi", path);
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(DrawFirstFrame(path, mode));
        // FFmpeg's own picture: rows 0 and 1 at 240, then 120 on the left half and 16 on the right.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const int grey = y < 2 ? 240 : x < 8 ? 120 : 16;
                EXPECT_PRED2(Near565, At(2 + x, 3 + y), Pack16(grey, grey, grey, 565)) << x << "," << y;
            }
    }
}

// FFmpeg writes an empty chunk where a frame repeats the one before: in a movie cut with
// "select" (MS Video 1, frames 5 to 8 empty; written to a file and to a pipe) and early in a
// huffyuv movie with MP3 sound. A writer may also end a movie on empty chunks. Each chunk shows
// the picture FFmpeg decodes for it, and the movie ends after its last chunk, not at the first
// empty one; decoding every frame ahead goes as far.
TEST_F(AviFileTest, AnEmptyChunkRepeatsThePictureBeforeItAndTheMovieGoesOnToItsEnd) {
    fixtures::AviShape tail = Shape([](uint32_t f, uint32_t, uint32_t) { return 0x183048u * (f + 1); }, 6);
    tail.width = 16;
    tail.empty = [](uint32_t f) { return f >= 4; };
    const std::vector<uint32_t> cut = {0x0018A5, 0x3984CE, 0x73EFF7, 0xAD5218, 0xE7BD42, 0xE7BD42, 0xE7BD42,
                                       0xE7BD42, 0xE7BD42, 0xFFC608, 0x312931, 0x6B945A, 0xA5FF84, 0xDE63AD,
                                       0x10CED6, 0x4A31FF, 0x849C21, 0xBD004A, 0xF76B73, 0x29D69C};
    const struct {
        std::string file;
        std::vector<uint32_t> colours; // of each chunk as FFmpeg decodes it, 0xRRGGBB
    } movies[] = {
        {"ffmpeg_msvideo1_gaps.avi", cut},
        {"ffmpeg_msvideo1_gaps_pipe.avi", cut},
        {"ffmpeg_huffyuv_mp3.avi",
         {0x0018A0, 0x0018A0, 0x0018A0, 0x3880C8, 0x70E8F0, 0xA85018, 0xE0B840, 0x182068, 0x508890, 0x88F0B8,
          0xC058E0, 0xF8C008, 0x302830, 0x689058, 0xA0F880}},
        {"", {0x183048, 0x306090, 0x4890D8, 0x60C120, 0x60C120, 0x60C120}},
    };
    for (const auto& m : movies) {
        SCOPED_TRACE(m.file);
        const std::string path = m.file.empty() ? Avi("tail.avi", tail) : folder.str() + "/" + m.file;
        if (!m.file.empty()) std::filesystem::copy_file(KARDOL_SOURCE_DIR "/tests/fixtures/" + m.file, path);
        platform::ManualClock clock(1000);
        Zu_AviFile clip;
        ASSERT_EQ(clip.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 1, 0, 0, 0), 1);
        clip.Play(4, 6);
        const uint32_t period = clip.colour->framePeriod;
        ASSERT_EQ(period, 100u);
        for (size_t f = 0; f < m.colours.size(); ++f) {
            clock.Set(1000 + uint32_t(f) * period);
            clip.DrawFrame(0, 0, screen, 565);
            const uint32_t c = m.colours[f];
            const uint16_t want = Pack16(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 565);
            int wrong = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    wrong += At(4 + x, 6 + y) != want;
            EXPECT_EQ(wrong, 0) << "chunk " << f << " shows " << std::hex << At(4, 6) << " for " << want;
            EXPECT_EQ(clip.colour->playing, 1) << "chunk " << f;
        }
        clock.Set(1000 + uint32_t(m.colours.size()) * period);
        EXPECT_EQ(clip.GetProgress(nullptr), 0);
        EXPECT_EQ(clip.colour->playing, 0);
        EXPECT_EQ(clip.colour->length, m.colours.size());
        clip.Close();
        Zu_AviStream ahead;
        ASSERT_EQ(ahead.Open(path.c_str(), &TheAviSystem, 1), 1);
        ahead.Prepare();
        EXPECT_EQ(ahead.length, m.colours.size());
    }
}

TEST_F(AviFileTest, CompanionOfAnotherSizeOrMissingLeavesTheClipEmpty) {
    std::string colour = Avi("c.avi", Shape(Solid));
    fixtures::AviShape big = Shape(Quadrants);
    big.width = 16;
    std::string matte = Avi("m.avi", big);
    Zu_AviFile clip;
    EXPECT_EQ(clip.Open(0, 0, colour.c_str(), matte.c_str(), &TheAviSystem, 0, 0, 0, 0), 1);
    EXPECT_FALSE(clip.HasColourStream());
    EXPECT_EQ(
        clip.Open(0, 0, colour.c_str(), (folder.str() + "/none.avi").c_str(), &TheAviSystem, 0, 0, 0, 0), 1);
    EXPECT_FALSE(clip.HasColourStream());
    int32_t percent = -1;
    EXPECT_EQ(clip.GetProgress(&percent), 0);
    clip.Play(0, 0);
    EXPECT_FALSE(clip.TimerRunning());
    clip.DrawFrame(0, 0, screen, 565);
    EXPECT_EQ(At(0, 0), kBackground);
}

TEST_F(AviFileTest, StreamsWithoutRateScaleOrSizeDoNotOpen) {
    struct Case {
        const char* name;
        uint32_t rate, scale, width, height;
    };
    const Case cases[] = {{"rate 0", 0, 1, 8, 8},
                          {"scale 0", 10, 0, 8, 8},
                          {"width 0", 10, 1, 0, 8},
                          {"height 0", 10, 1, 8, 0}};
    for (const Case& c : cases) {
        fixtures::AviShape s = Shape(Solid);
        s.rate = c.rate;
        s.scale = c.scale;
        s.width = c.width;
        s.height = c.height;
        std::string path = Avi("bad.avi", s);
        Zu_AviFile clip;
        EXPECT_EQ(clip.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0), 0) << c.name;
        EXPECT_FALSE(clip.HasColourStream()) << c.name;
    }
    Zu_AviFile clip;
    EXPECT_EQ(clip.Open(0, 0, (folder.str() + "/none.avi").c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0), 0);
}

TEST_F(AviFileTest, TheDecodedPictureIsSizedFromItsRowsNotFromTheFilesImageSize) {
    for (uint32_t sizeImage : {0x97000000u, 16u}) {
        fixtures::AviShape s = Shape(Solid);
        s.sizeImage = sizeImage;
        std::string path = Avi("sized.avi", s);
        for (uint32_t mode : {0u, 0x2001u, 2u}) {
            Zu_AviStream stream;
            ASSERT_EQ(stream.Open(path.c_str(), &TheAviSystem, mode), 1) << sizeImage << " " << mode;
            const uint32_t bits = mode == 0x2001u ? 24 : mode == 2u ? 8 : 16;
            EXPECT_EQ(stream.outputStride, (s.width * bits / 8 + 3) & ~3u) << sizeImage << " " << mode;
            EXPECT_EQ(stream.Start(0), 1);
            stream.Stop();
        }
    }
}

TEST_F(AviFileTest, AHugeSuggestedBufferSizeIsNotAllocated) {
    fixtures::AviShape s = Shape(Solid);
    s.suggestedBufferSize = 0xFFFFFFF0u;
    std::string path = Avi("huge.avi", s);
    Zu_AviFile clip;
    ASSERT_EQ(clip.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0), 1);
    EXPECT_EQ(clip.colour->inputBufferSize, 16u << 20);
    clip.Play(0, 0);
    clip.DrawFrame(0, 0, screen, 565);
    clip.Stop();
    EXPECT_EQ(At(3, 3), Pack16(0xF0, 0x80, 0x40, 565));
}

TEST_F(AviFileTest, ZoomedTwentyFourBitDrawAndClippingAtTheEdges) {
    std::string path = Avi("n.avi", Shape(Numbered));
    Zu_AviFile clip;
    ASSERT_EQ(clip.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 0x2001, 0, 0, 0), 1);
    clip.Play(-3, -4); // half a block and two rows off the top-left corner
    clip.DrawFrame(0, 0, screen, 565);
    clip.Stop();
    auto src = [](uint32_t x, uint32_t y) {
        uint32_t c = Numbered(0, x, y);
        return Pack16(c >> 16, c >> 8, c, 565);
    };
    // -3 / 2 = 1 source column and -4 / 2 = 2 source rows are skipped; blocks start at the corner.
    EXPECT_EQ(At(0, 0), src(1, 2));
    EXPECT_EQ(At(1, 1), src(1, 2));
    EXPECT_EQ(At(2, 0), src(2, 2));
    EXPECT_EQ(At(0, 2), src(1, 3));
    // 13 visible screen columns hold 6 whole blocks; the rest stays.
    EXPECT_EQ(At(11, 0), src(6, 2));
    EXPECT_EQ(At(12, 0), kBackground);

    Zu_AviFile plain;
    plain.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0);
    plain.Play(20, 17); // off the right and bottom edges
    plain.DrawFrame(0, 0, screen, 565);
    plain.Stop();
    EXPECT_EQ(At(20, 17), src(0, 0));
    EXPECT_EQ(At(23, 19), src(3, 2));
    plain.Play(100, 100); // wholly off the surface
    EXPECT_EQ(plain.DrawFrame(0, 0, screen, 565), 1);
    plain.Stop();
    // The view offset moves clips by 40 x 10 pixels a cell.
    plain.Play(40 + 5, 20 + 6);
    plain.DrawFrame(1, 2, screen, 565);
    plain.Stop();
    EXPECT_EQ(At(5, 6), src(0, 0));
}

TEST_F(AviFileTest, AClipLeftAloneStopsItsTimerOnTheSeventySecondIdleTick) {
    fixtures::AviShape s = Shape(Numbered, 3);
    s.rate = 1000; // a 1 ms frame period
    std::string path = Avi("fast.avi", s);
    Zu_AviFile clip;
    clip.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0);
    clip.Play(0, 0);
    ASSERT_TRUE(clip.TimerRunning());
    testsupport::WaitFor([&] { return !clip.TimerRunning(); }, 3s);
    EXPECT_FALSE(clip.TimerRunning());
    EXPECT_EQ(clip.idleTicks.load(), Zu_AviFile::kIdleTicksToStop);
    EXPECT_EQ(clip.colour->playing, 0);
    int32_t percent = -1;
    EXPECT_EQ(clip.GetProgress(&percent), 0);
    clip.Stop();     // harmless afterwards
    clip.Play(0, 0); // and it can play again
    EXPECT_TRUE(clip.TimerRunning());
    clip.Close();
}

TEST_F(AviFileTest, ATimerThatCannotBeMadeStopsTheClipAtOnce) {
    std::string path = Avi("t.avi", Shape(Numbered));
    Zu_AviFile clip;
    clip.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0);
    SetTimerCreationFailsForTests(true);
    clip.Play(3, 4);
    SetTimerCreationFailsForTests(false);
    EXPECT_FALSE(clip.TimerRunning());
    EXPECT_EQ(clip.colour->playing, 0);
    EXPECT_EQ(clip.positionX, 3);
}

TEST_F(AviFileTest, PlayOnARunningClipRestartsAtFrameZeroWithTheSameTimer) {
    fixtures::AviShape s = Shape(Numbered, 50);
    s.rate = 200;
    std::string path = Avi("p.avi", s);
    Zu_AviFile clip;
    clip.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0);
    clip.Play(0, 0);
    int32_t firstTimer = clip.timerId;
    std::this_thread::sleep_for(40ms);
    int32_t percent = 0;
    EXPECT_EQ(clip.GetProgress(&percent), 1);
    EXPECT_GT(percent, 0);
    EXPECT_TRUE(clip.HasNewFrame());
    EXPECT_FALSE(clip.HasNewFrame() && clip.HasNewFrame());
    clip.Play(0, 0);
    EXPECT_EQ(clip.timerId, firstTimer);
    EXPECT_LE(clip.colour->currentFrame, 2u);
    EXPECT_EQ(clip.lastDrawnFrame, -1);
    clip.Close();
    EXPECT_FALSE(clip.TimerRunning());
}

TEST_F(AviFileTest, StopNeverReturnsWhileACallbackRuns) {
    fixtures::AviShape s = Shape(Numbered, 30);
    s.rate = 1000;
    std::string colour = Avi("s.avi", s);
    std::string matte = Avi("sm.avi", s);
    for (int round = 0; round < 40; ++round) {
        Zu_AviFile clip;
        clip.Open(0, 0, colour.c_str(), matte.c_str(), &TheAviSystem, 0, 0, 0, 0);
        clip.Play(0, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 7)));
        if (round % 3 == 0) clip.Play(1, 1); // restart while ticking
        clip.DrawFrame(0, 0, screen, 565);
        clip.Stop();
        EXPECT_EQ(clip.busy.load(), 0);
        EXPECT_FALSE(clip.TimerRunning());
        EXPECT_EQ(clip.colour->playing, 0);
        EXPECT_EQ(clip.companion->playing, 0);
        if (round % 2) clip.Close(); // otherwise the destructor closes it
    }
}

TEST_F(AviFileTest, SoundPlaysFromFrameZeroAtTheClipVolumeOrNotAtAll) {
    fixtures::AviShape s = Shape(Solid, 10);
    s.withAudio = true;
    s.audioSamples = 8000;
    std::string withSound = Avi("snd.avi", s);
    std::string silent = Avi("quiet.avi", Shape(Solid));

    // No sound device: silent.
    {
        Zu_AviFile clip;
        clip.Open(0, 0, withSound.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0);
        clip.Play(0, 0);
        clip.Close();
        EXPECT_TRUE(TakeAudioCalls().empty());
    }
    DirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    TheAviSystem.SetTarget(nullptr, screen, ds);
    {
        Zu_AviFile clip;
        clip.SetVolume(-1000);
        clip.Open(0, 0, withSound.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0);
        clip.Play(0, 0);
        std::vector<std::string> calls = TakeAudioCalls();
        // The whole track (8000 samples of 16-bit mono) in one buffer, played once.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "create 16000"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "play 16000 once volume -1000"), calls.end());
        clip.Close();
        calls = TakeAudioCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "release"), calls.end());
    }
    {
        Zu_AviFile clip;
        clip.Open(0, 0, silent.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0);
        clip.Play(0, 0);
        clip.Close();
        EXPECT_TRUE(TakeAudioCalls().empty());
    }
    ds->Release();
}

TEST_F(AviFileTest, UnderAFrameClockAClipStepsWithTheClockAloneAndEndsWhenItsFramesAreSpent) {
    fixtures::AviShape s = Shape(Numbered, 4);
    s.rate = 10; // a 100 ms frame period
    std::string colour = Avi("f.avi", s);
    std::string matte = Avi("fm.avi", s);
    platform::ManualClock clock(5000);
    Zu_AviFile clip;
    clip.Open(0, 0, colour.c_str(), matte.c_str(), &TheAviSystem, 0, 0, 0, 0);
    clip.Play(0, 0);
    EXPECT_TRUE(clip.followsFrameClock);
    EXPECT_FALSE(clip.TimerRunning());
    // The machine's time does not move it.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(clip.colour->currentFrame, 1u);
    struct Case {
        uint32_t at;     // the clock since Play
        uint32_t frame;  // the next frame to decode
        uint8_t playing; // what the progress reports
        int32_t percent;
    };
    // Frame 0 is decoded at Play; one more at every period, and the period after the last ends it.
    const Case cases[] = {{99, 1, 1, 25}, {100, 2, 1, 50}, {350, 4, 0, 0}, {399, 4, 0, 0}, {400, 4, 0, 0}};
    for (const Case& c : cases) {
        clock.Set(5000 + c.at);
        int32_t percent = -1;
        const uint8_t playing = clip.GetProgress(&percent);
        EXPECT_EQ(clip.colour->currentFrame, c.frame) << c.at;
        EXPECT_EQ(clip.companion->currentFrame, c.frame) << c.at;
        if (c.playing) EXPECT_EQ(percent, c.percent) << c.at;
        EXPECT_EQ(playing, c.playing) << c.at;
    }
    EXPECT_EQ(clip.colour->playing, 0);
    // Played again it starts over from the clock's time then.
    clip.Play(0, 0);
    EXPECT_EQ(clip.colour->currentFrame, 1u);
    clock.Advance(250);
    EXPECT_TRUE(clip.HasNewFrame());
    EXPECT_EQ(clip.colour->currentFrame, 3u);
    EXPECT_FALSE(clip.TimerRunning());
}

TEST_F(AviFileTest, WithoutAFrameClockOrAsAWallClockMovieTheClipKeepsItsTimer) {
    std::string path = Avi("w.avi", Shape(Numbered, 50));
    {
        Zu_AviFile clip;
        clip.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0);
        clip.Play(0, 0);
        EXPECT_TRUE(clip.TimerRunning());
        EXPECT_FALSE(clip.followsFrameClock);
        // A clock that follows the frames takes over at the next Play, and the timer goes.
        platform::ManualClock clock(0);
        clip.Play(0, 0);
        EXPECT_FALSE(clip.TimerRunning());
        EXPECT_TRUE(clip.followsFrameClock);
    }
    platform::ManualClock clock(0);
    Zu_AviFile modal;
    modal.wallClock = true;
    modal.Open(0, 0, path.c_str(), nullptr, &TheAviSystem, 0, 0, 0, 0);
    modal.Play(0, 0);
    EXPECT_TRUE(modal.TimerRunning());
    EXPECT_FALSE(modal.followsFrameClock);
    ASSERT_TRUE(testsupport::WaitFor([&] { return modal.colour->currentFrame > 3; }, 3s));
    // Closed, the clip forgets it: the next movie in its place follows the run's clock.
    modal.Close();
    EXPECT_FALSE(modal.wallClock);
}

TEST_F(AviFileTest, AClipPlayedAgainKeepsItsFrameAndSoundBuffers) {
    fixtures::AviShape s = Shape(Solid, 10);
    s.withAudio = true;
    s.audioSamples = 8000;
    std::string withSound = Avi("again.avi", s);
    std::string matte = Avi("againm.avi", Shape(Quadrants, 10));
    DirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    TheAviSystem.SetTarget(nullptr, screen, ds);
    platform::ManualClock clock(0);
    {
        Zu_AviFile clip;
        clip.Open(0, 0, withSound.c_str(), matte.c_str(), &TheAviSystem, 0, 0, 0, 0);
        clip.Play(0, 0);
        const uint8_t* frames[] = {clip.colour->inputBuffer, clip.colour->outputBuffer,
                                   clip.companion->inputBuffer, clip.companion->outputBuffer};
        DirectSoundBuffer* sound = clip.colour->soundBuffer;
        ASSERT_NE(sound, nullptr);
        clock.Advance(2000); // played to its end
        EXPECT_EQ(clip.GetProgress(nullptr), 0);
        clip.Stop();
        TakeAudioCalls();
        clip.Play(0, 0);
        EXPECT_EQ(clip.colour->inputBuffer, frames[0]);
        EXPECT_EQ(clip.colour->outputBuffer, frames[1]);
        EXPECT_EQ(clip.companion->inputBuffer, frames[2]);
        EXPECT_EQ(clip.companion->outputBuffer, frames[3]);
        EXPECT_EQ(clip.colour->soundBuffer, sound);
        // The kept track plays from its start again; nothing is made anew.
        std::vector<std::string> calls = TakeAudioCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "play 16000 once volume 0"), calls.end());
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& c) { return c.rfind("create", 0) == 0; }),
                  0);
        clip.Close();
        calls = TakeAudioCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "release"), calls.end());
        EXPECT_EQ(clip.colour, nullptr);
    }
    ds->Release();
}

// A paletted movie as common tools write it draws in its table's colours in both colour modes,
// also where the table comes in a change chunk ahead of the first frame (FFmpeg writing to a
// pipe leaves the format's table empty).
TEST_F(AviFileTest, APalettedMovieDrawsInItsColours) {
    for (const auto& [file, mode] : {std::pair{"ffmpeg_pal8.avi", 0u},
                                     {"ffmpeg_pal8.avi", 1u},
                                     {"ffmpeg_pal8_pipe.avi", 0u},
                                     {"ffmpeg_pal8_pipe.avi", 1u}}) {
        SCOPED_TRACE(testing::Message() << file << " mode " << mode);
        const std::string path = folder.str() + "/" + file;
        if (!std::filesystem::exists(path))
            std::filesystem::copy_file(std::string(KARDOL_SOURCE_DIR "/tests/fixtures/") + file, path);
        ASSERT_TRUE(DrawFirstFrame(path, mode));
        // Orange (252, 108, 0) and green-blue (36, 216, 170), each channel to its last bit.
        EXPECT_PRED2(Near565, At(4, 5), 0xFB60);
        EXPECT_PRED2(Near565, At(15, 5), 0x26D5);
    }
}

// FFmpeg writing to a pipe cannot go back to count the frames: the header says 1,073,741,824, the
// file holds 12. The movie plays those and ends after the last, as a counted one does; decoding
// every frame ahead stops there too.
TEST_F(AviFileTest, AMovieWithAPlaceholderFrameCountEndsAfterItsLastFrame) {
    const std::string path = folder.str() + "/pipe.avi";
    std::filesystem::copy_file(KARDOL_SOURCE_DIR "/tests/fixtures/ffmpeg_pal8_pipe.avi", path);
    {
        Zu_AviStream stream;
        ASSERT_EQ(stream.Open(path.c_str(), &TheAviSystem, 0), 1);
        EXPECT_EQ(stream.length, 1u << 30);
        ASSERT_EQ(stream.Start(0), 1);
        for (int f = 1; f < 12; ++f) {
            stream.Step(-1);
            ASSERT_EQ(stream.playing, 1) << f;
        }
        stream.Step(-1);
        ASSERT_EQ(stream.playing, 0) << "ended after frame 12";
        EXPECT_EQ(stream.length, 12u);
        stream.Stop();
    }
    Zu_AviStream ahead;
    ASSERT_EQ(ahead.Open(path.c_str(), &TheAviSystem, 0), 1);
    ahead.Prepare();
    EXPECT_EQ(ahead.length, 12u);
}
