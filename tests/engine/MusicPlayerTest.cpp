/*
 * Tests music playback on the silent backend, whose calls are recorded as text lines. InitAudio
 * builds TheAudio and TheSoundBank. PlayMusic stops and releases any current stream before opening
 * the next, with flag 1 for looping and 0 for once. A missing file drops audio and music for the
 * rest of the run while sound effects stay. Volume is musicVolume / 12. One test plays real
 * silence on the SDL mixer when a driver exists.
 */
#include "engine/MusicPlayer.h"
#include "NullAudioTest.h"
#include "engine/ScreenSettings.h"
#include "engine/SoundBank.h"
#include "fuzz/seeds/builders/MediaFixtures.h"
#include "platform/AudioDevice.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "tests/support/seams/AudioSeams.h"
#include "tests/support/seams/MusicSeams.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace platform;
using fixtures::MakeWave;

namespace {

class MusicPlayerTest : public NullAudioTest {
protected:
    // Audio is shut down while the null backend from SetUp is still selected, since the base
    // TearDown switches back to the mixer. The failure switch is reset so it cannot leak into
    // later tests.
    void TearDown() override {
        ShutdownAudio();
        delete TheSoundBank;
        TheSoundBank = nullptr;
        gaudio::SetMusicInitFailsForTests(false);
        NullAudioTest::TearDown();
    }
    // Checks membership only. Tests that care about order index the calls directly.
    static bool Has(const std::vector<std::string>& calls, const std::string& line) {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
    int32_t Status() {
        // -1 stays if getStatus writes nothing. Elsewhere 1 means playing and 0 stopped.
        int32_t playing = -1;
        EXPECT_EQ(TheMusicStream->getStatus(&playing), gaudio::ERR_OK);
        return playing;
    }
};

} // namespace

TEST_F(MusicPlayerTest, EachCallReplacesTheStreamAndAMissingFileEndsTheMusicForTheRun) {
    InitAudio(nullptr);
    ASSERT_NE(TheAudio, nullptr);
    ASSERT_NE(TheSoundBank, nullptr);
    // The content is a wave, not an MP3. On the null backend only the open, start and similar
    // calls are recorded.
    std::string a = folder.Put("Track10.mp3", MakeWave({}));
    std::string b = folder.Put("Track11.mp3", MakeWave({}));
    PlayMusic(a.c_str(), 1);
    // TakeAudioCalls empties the record, so each later check sees only the calls made since.
    auto calls = TakeAudioCalls();
    EXPECT_TRUE(Has(calls, "music open " + a + " loop"));
    EXPECT_TRUE(Has(calls, "music start " + a));
    // The same file again restarts it: the old stream is stopped and released first.
    PlayMusic(a.c_str(), 0);
    calls = TakeAudioCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "music stop " + a);
    EXPECT_EQ(calls[1], "music release " + a);
    EXPECT_EQ(calls[2], "music open " + a + " once");

    std::string missing = folder.str() + "/Track99.mp3";
    PlayMusic(missing.c_str(), 1);
    // A failed open clears TheAudio, so every later PlayMusic returns before touching the backend.
    EXPECT_EQ(TheAudio, nullptr);
    EXPECT_EQ(TheMusicStream, nullptr);
    EXPECT_NE(TheSoundBank, nullptr); // sound effects go on
    TakeAudioCalls();
    // Later music is not asked for again.
    PlayMusic(b.c_str(), 1);
    EXPECT_EQ(TheMusicStream, nullptr);
    EXPECT_TRUE(TakeAudioCalls().empty());
}

TEST_F(MusicPlayerTest, VolumeIsTheMusicLevelOverTwelve) {
    InitAudio(nullptr);
    std::string a = folder.Put("m.mp3", MakeWave({}));
    settings.musicVolume = 6;
    PlayMusic(a.c_str(), 1);
    // 6 / 12 gives 0.5. The range ends at 12 for 1.0 and 0 for 0.0.
    EXPECT_TRUE(Has(TakeAudioCalls(), "music volume 0.500"));
    settings.musicVolume = 12;
    SetMusicVolume();
    EXPECT_TRUE(Has(TakeAudioCalls(), "music volume 1.000"));
    settings.musicVolume = 0;
    SetMusicVolume();
    EXPECT_TRUE(Has(TakeAudioCalls(), "music volume 0.000"));
    ShutdownAudio();
    TakeAudioCalls();
    SetMusicVolume(); // no stream: nothing happens
    EXPECT_TRUE(TakeAudioCalls().empty());
    PlayMusic(a.c_str(), 1); // no audio object: nothing happens
    EXPECT_EQ(TheMusicStream, nullptr);
}

TEST_F(MusicPlayerTest, AFailedStartBuildsNoSoundBank) {
    // With music setup failing, InitAudio builds neither object. PlayMusic with no TheAudio then
    // makes no stream.
    gaudio::SetMusicInitFailsForTests(true);
    InitAudio(nullptr);
    EXPECT_EQ(TheAudio, nullptr);
    EXPECT_EQ(TheSoundBank, nullptr);
    PlayMusic("Track10.mp3", 1);
    EXPECT_EQ(TheMusicStream, nullptr);
}

TEST_F(MusicPlayerTest, WithoutAnySoundDeviceNothingIsBuilt) {
    SetAudioBackend(AudioBackend::Absent);
    InitAudio(nullptr);
    EXPECT_EQ(TheAudio, nullptr);
    EXPECT_EQ(TheSoundBank, nullptr);
}

TEST_F(MusicPlayerTest, OnTheMixerLoopingKeepsPlayingAndOnceEnds) {
    SetAudioBackend(AudioBackend::Mixer);
    InitAudio(nullptr);
    if (!TheAudio) GTEST_SKIP() << "no SDL audio driver here";
    // Eight silent frames last about 0.2 s, short enough for a play-once track to end within the 3
    // s wait.
    std::string track = folder.Put("Track10.mp3", fixtures::MakeSilentMp3(8)); // about 0.2 s
    using namespace std::chrono_literals;
    PlayMusic(track.c_str(), 0);
    ASSERT_NE(TheMusicStream, nullptr);
    EXPECT_EQ(Status(), 1);
    testsupport::WaitFor([&] { return Status() == 0; }, 3s, 10ms);
    EXPECT_EQ(Status(), 0);
    EXPECT_NE(TheMusicStream, nullptr); // left in place until the next call

    PlayMusic(track.c_str(), 1);
    // 400 ms is longer than the track, so status 1 here shows it looped.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(Status(), 1);
    gaudio::GSound* first = TheMusicStream;
    PlayMusic(track.c_str(), 1);
    EXPECT_NE(TheMusicStream, nullptr);
    EXPECT_EQ(Status(), 1);
    (void)first;
}
