/*
 * Tests the AVI player family against generated movies and one stored movie, on a real 800x600
 * 16-bit display. Each test builds its movies in a temporary folder through the fixture's Movie
 * helper, then drives the players with Play and Stop. LastError reads the global error list to
 * check how a failure was recorded. WaitFor polls for the end of playback. The tests switch the
 * audio backend to reach the sound player's failure and success paths, so TearDown puts it back to
 * the mixer.
 */
#include "engine/AviPlayer.h"
#include "engine/DisplayDevice.h"
#include "engine/ErrorList.h"
#include "fuzz/seeds/builders/MediaFixtures.h"
#include "platform/AudioDevice.h"
#include "support/ErrorRecords.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "tests/support/seams/AudioSeams.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// The red byte grows by 50 per frame and the green byte carries x in its high nibble, so each
// frame and column gets its own colour.
uint32_t ByFrame(uint32_t f, uint32_t x, uint32_t) {
    return ((f * 50 + 10) << 16) | (x << 12) | 0x20;
}
uint32_t White(uint32_t, uint32_t, uint32_t) {
    return 0xFFFFFF;
}
// Black in columns 0 to 3 and white from column 4 on.
uint32_t HalfMask(uint32_t, uint32_t x, uint32_t) {
    return x < 4 ? 0x000000 : 0xFFFFFF;
}

class AviPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectDraw(nullptr);
        SetDisplayWidth(800);
        SetDisplayHeight(600);
        SetDisplayBitDepth(16);
        ApplyDisplayMode(8);
        ASSERT_TRUE(SetDisplayMode());
        // Clearing the list here lets LastError see only records from the current test.
        Zu_ErrorList::Global().Clear();
    }
    void TearDown() override {
        Zu_ErrorList::Global().Clear();
        ReleaseSurfaces();
        ReleaseDirectDraw();
        SetAudioBackend(AudioBackend::Mixer);
    }
    // Builds the movie with the given pixel function, frame count, rate and optional audio track.
    // It returns the path from the folder.
    std::string Movie(const char* name, uint32_t (*pixel)(uint32_t, uint32_t, uint32_t), uint32_t frames,
                      uint32_t rate, bool audio = false) {
        fixtures::AviShape s;
        s.pixel = pixel;
        s.frames = frames;
        s.rate = rate;
        s.withAudio = audio;
        return folder.Put(name, fixtures::MakeAvi(s));
    }
    // Walks the linked error records to the last one, then requires its text, line and kind 0 to
    // match.
    static bool LastError(const char* text, int line) {
        const ErrorRecord* r = testsupport::FirstErrorRecord(Zu_ErrorList::Global());
        while (r && r->next)
            r = r->next;
        return r && std::strcmp(r->fileText.get(), text) == 0 && r->line == line && r->kind == 0;
    }
    template <class Pred>
    static bool WaitFor(Pred pred) {
        // Passes a 3 s limit and a 2 ms polling step.
        return testsupport::WaitFor(pred, 3s, 2ms);
    }
    testsupport::TempFolder folder{testsupport::TempFolder::Stay};
};

} // namespace

TEST_F(AviPlayerTest, FailuresAreRecordedAndLeaveThePlayerUnusable) {
    AviPlayer missing((folder.str() + "/none.avi").c_str(), GetDirectDraw(), 0);
    EXPECT_FALSE(missing.usable);
    EXPECT_TRUE(LastError("AVI-File not found", 31));
    missing.Play(1); // nothing happens
    EXPECT_FALSE(missing.Playing());

    std::string path = Movie("a.avi", ByFrame, 3, 100);
    // A null draw object makes surface creation fail.
    AviPlayer noSurface(path.c_str(), nullptr, 0);
    EXPECT_FALSE(noSurface.usable);
    EXPECT_TRUE(LastError("AVI-Init CreateSurface", 100));

    // With no audio backend, the sound player cannot set up its sound.
    SetAudioBackend(AudioBackend::Absent);
    AviSoundPlayer silent(path.c_str(), GetDirectDraw(), 0);
    EXPECT_FALSE(silent.usable);
    EXPECT_TRUE(LastError("AVI-CreateSoundStuff failed!", 362));

    // A working backend still fails here, because this movie was built without an audio track.
    SetAudioBackend(AudioBackend::Null);
    AviSoundPlayer noTrack(path.c_str(), GetDirectDraw(), 0);
    EXPECT_FALSE(noTrack.usable);
    EXPECT_TRUE(LastError("AVI-CreateSoundStuff failed!", 362));
}

TEST_F(AviPlayerTest, PlaysIntoItsSurfaceAndStopsAtTheEndUnlessLooping) {
    std::string path = Movie("a.avi", ByFrame, 4, 200);
    AviPlayer once(path.c_str(), GetDirectDraw(), 0);
    ASSERT_TRUE(once.usable);
    EXPECT_EQ(once.framePeriod, 5u);
    once.Play(1);
    EXPECT_TRUE(once.Playing());
    ASSERT_TRUE(WaitFor([&] { return !once.Playing(); }));
    // Ending on its own also clears the timer id to -1.
    EXPECT_EQ(once.timerId.load(), -1);
    // The last frame stays, top row first.
    uint32_t c = ByFrame(3, 5, 0);
    // Packs the 24-bit colour into 5-6-5 bits. Frame 3, column 5 gives red 0xA0, green 0x50 and
    // blue 0x20, which packs to 0xA000 | 0x280 | 0x4 = 0xA284.
    uint16_t want =
        static_cast<uint16_t>((((c >> 16) & 0xF8) << 8) | (((c >> 8) & 0xFC) << 3) | ((c & 0xFF) >> 3));
    EXPECT_EQ(once.GetSurface()->PixelAt(5, 0), want);

    // The loop flag 1 keeps the player running after 60 ms, while the one-shot player stops by
    // itself.
    AviPlayer looping(path.c_str(), GetDirectDraw(), 1);
    looping.Play(1);
    std::this_thread::sleep_for(60ms);
    EXPECT_TRUE(looping.Playing());
    looping.Stop();
    EXPECT_FALSE(looping.Playing());
}

// A movie FFmpeg wrote to a pipe counts 1,073,741,824 frames in its header and holds 12: the
// player stops after the twelfth, as after the last frame of a counted movie.
TEST_F(AviPlayerTest, AMovieWithAPlaceholderFrameCountStopsAfterItsLastFrame) {
    AviPlayer player(KARDOL_SOURCE_DIR "/tests/fixtures/ffmpeg_msvideo1_pipe.avi", GetDirectDraw(), 0);
    ASSERT_TRUE(player.usable);
    player.Play(1);
    ASSERT_TRUE(WaitFor([&] { return !player.Playing(); }));
    EXPECT_EQ(player.length, 12u);
    EXPECT_EQ(player.timerId.load(), -1);
}

TEST_F(AviPlayerTest, SoundPlayerPlaysTheTrackAndBlendPairMixesThroughTheMask) {
    SetAudioBackend(AudioBackend::Null);
    // Draining the earlier calls leaves only the calls from Play in the next list.
    TakeAudioCalls();
    std::string withSound = Movie("s.avi", White, 4, 200, true);
    AviSoundPlayer player(withSound.c_str(), GetDirectDraw(), 0);
    ASSERT_TRUE(player.usable);
    player.Play(1);
    auto calls = TakeAudioCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "play 1600 once volume 0"), calls.end());
    player.Stop();

    auto* colour = new AviPlayer(Movie("c.avi", White, 50, 100).c_str(), GetDirectDraw(), 0);
    auto* mask = new AviPlayer(Movie("m.avi", HalfMask, 50, 100).c_str(), GetDirectDraw(), 0);
    colour->Play(1);
    mask->Play(1);
    // The pair draws at offset (-2, 3), so target column 1 shows source column 3, where the mask
    // is black, and target column 2 shows source column 4, where it is white.
    AviBlendPair pair(colour, mask, -2, 3);
    pair.Draw(GetBackSurface());
    Surface* back = GetBackSurface();
    EXPECT_EQ(back->PixelAt(1, 3), 0);      // mask black: the target stays
    EXPECT_EQ(back->PixelAt(2, 3), 0xFFFF); // mask white: the colour shows
    EXPECT_EQ(back->PixelAt(5, 10), 0xFFFF);
    EXPECT_EQ(back->PixelAt(6, 3), 0); // past the clip
    colour->Stop();
    pair.Draw(back); // the colour stopped: both are closed
    EXPECT_FALSE(pair.Open());
}
