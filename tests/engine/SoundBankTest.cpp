/*
 * Tests check how SoundBank loads wave files into its sound slots and plays them, against audio
 * backends chosen through test seams. The null backend records device calls such as release, stop
 * and volume, and TakeAudioCalls drains them; the Absent backend has no device; the Mixer backend
 * skips its tests when no driver opens. Each test writes waves into a temporary folder from
 * MakeWave shapes, or reads fixture files, loads them with LoadWave, and then reads the bank's
 * buffers, sampleData, sampleSize and nextSlot directly.
 */
#include "engine/SoundBank.h"
#include "NullAudioTest.h"
#include "engine/ScreenSettings.h"
#include "fuzz/seeds/builders/MediaFixtures.h"
#include "platform/AudioDevice.h"
#include "support/TempFolder.h"
#include "tests/support/seams/AudioSeams.h"
#include "tests/support/seams/SoundBufferProbe.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

using namespace platform;
using fixtures::MakeWave;
using fixtures::WaveShape;

namespace {

class SoundBankTest : public NullAudioTest {
protected:
    // Counts the recorded calls that match exactly; a list with two "release" entries gives 2. The
    // cast turns std::count's difference type into an int.
    static int Count(const std::vector<std::string>& calls, const std::string& what) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), what));
    }
};

} // namespace

TEST_F(SoundBankTest, SlotsAreHandedOutRoundRobinAndTheSeventeenthReusesSlotZero) {
    SoundBank bank(nullptr);
    // Without a ready bank every LoadWave below would return -1, as the no-device test shows.
    ASSERT_EQ(bank.ready, 1);
    std::string path = folder.Put("Sound/Click.wav", MakeWave({}));
    // The game names files with backslashes and any case.
    std::string gameName = folder.str() + "\\SOUND\\click.WAV";
    // Loading one file kSlots times fills the slots in order from 0. The name uses backslashes and
    // other letter case, yet it must still reach the same file.
    for (int i = 0; i < SoundBank::kSlots; ++i)
        EXPECT_EQ(bank.LoadWave(gameName.c_str()), i);
    DirectSoundBuffer* first = bank.buffers[0];
    // Drains the calls from the first round so that the counts below cover only the reuse of slot
    // 0.
    TakeAudioCalls();
    // This load wraps to slot 0 and releases that slot's old buffer exactly once, and nextSlot
    // moves on to 1.
    EXPECT_EQ(bank.LoadWave(path.c_str()), 0);
    std::vector<std::string> calls = TakeAudioCalls();
    EXPECT_EQ(Count(calls, "release"), 1);
    EXPECT_NE(bank.buffers[0], nullptr);
    // The default wave shape loads with 64 sample bytes.
    EXPECT_EQ(bank.sampleSize[0], 64u);
    EXPECT_EQ(bank.nextSlot, 1);
    (void)first;
    EXPECT_EQ(bank.Play(0, 0), 1);
    // A loaded slot plays and returns 1; the indexes 16 and -1 are rejected with 0.
    EXPECT_EQ(bank.Play(16, 0), 0);
    EXPECT_EQ(bank.Play(-1, 0), 0);
    bank.Stop(0);
    EXPECT_EQ(Count(TakeAudioCalls(), "stop"), 1);
}

TEST_F(SoundBankTest, WaveAcceptanceTable) {
    struct Case {
        const char* name;
        WaveShape shape;
        bool accepted;
    };
    WaveShape plain16;
    plain16.fmtSize = 16;
    WaveShape listFirst;
    listFirst.listFirst = true;
    WaveShape float32;
    float32.formatTag = 3;
    float32.bits = 32;
    WaveShape shortData;
    shortData.declaredDataSize = 200;
    WaveShape huge;
    huge.declaredDataSize = 0x7FFFFFF0;
    WaveShape noData;
    noData.withData = false;
    WaveShape stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.rate = 22050;
    WaveShape empty;
    empty.dataBytes = 0;
    const Case cases[] = {
        {"18-byte format", {}, true},
        {"16-byte format", plain16, true},
        {"LIST ahead of format", listFirst, false},
        {"not PCM", float32, false},
        {"data shorter than declared", shortData, false},
        {"huge data size", huge, false},
        {"no data chunk", noData, false},
        {"8-bit stereo", stereo8, true},
        {"empty data", empty, false},
    };
    // A fresh bank for each case means an earlier successful load can't hide leftovers from a
    // failed one. Each case overwrites w.wav.
    for (const Case& c : cases) {
        SoundBank bank(nullptr);
        std::string path = folder.Put("w.wav", MakeWave(c.shape));
        int slot = bank.LoadWave(path.c_str());
        EXPECT_EQ(slot >= 0, c.accepted) << c.name;
        if (!c.accepted) {
            // A failure keeps no samples behind in any slot.
            for (int i = 0; i < SoundBank::kSlots; ++i) {
                EXPECT_EQ(bank.sampleData[i], nullptr) << c.name;
                EXPECT_EQ(bank.buffers[i], nullptr) << c.name;
            }
        }
    }
    // An empty file, a bare RIFF tag and a wrong tag must all fail, and so must a missing path and
    // a null name.
    SoundBank bank(nullptr);
    const std::vector<std::vector<uint8_t>> junk = {
        {}, {'R', 'I', 'F', 'F'}, {'R', 'I', 'F', 'X', 4, 0, 0, 0}};
    for (const auto& bytes : junk)
        EXPECT_EQ(bank.LoadWave(folder.Put("j.wav", bytes).c_str()), -1);
    EXPECT_EQ(bank.LoadWave((folder.str() + "/missing.wav").c_str()), -1);
    EXPECT_EQ(bank.LoadWave(static_cast<const char*>(nullptr)), -1);
}

TEST_F(SoundBankTest, FailedLoadAfterTakingASlotFreesTheOldSound) {
    SoundBank bank(nullptr);
    std::string good = folder.Put("g.wav", MakeWave({}));
    WaveShape bad;
    bad.declaredDataSize = 500;
    std::string shortFile = folder.Put("b.wav", MakeWave(bad));
    ASSERT_EQ(bank.LoadWave(good.c_str()), 0);
    // Rewinds the slot counter so that the failing load lands on the slot that holds the good
    // sound.
    bank.nextSlot = 0;
    // The load takes slot 0 and frees the old sound before it fails. The slot stays empty, but
    // nextSlot still advances to 1.
    EXPECT_EQ(bank.LoadWave(shortFile.c_str()), -1);
    EXPECT_EQ(bank.buffers[0], nullptr);
    EXPECT_EQ(bank.sampleData[0], nullptr);
    EXPECT_EQ(bank.nextSlot, 1);
}

TEST_F(SoundBankTest, VolumeFollowsTheSoundEffectLevel) {
    // Pairs of level and expected volume. Levels of 0 or below give -10000, levels from 9 up give
    // 0, and the levels in between map as VolumeForLevel computes.
    const std::pair<int, int> levels[] = {{-3, -10000}, {0, -10000}, {1, -1800}, {5, -1000},
                                          {8, -400},    {9, 0},      {40, 0}};
    std::string path = folder.Put("v.wav", MakeWave({}));
    SoundBank bank(nullptr);
    for (auto [level, volume] : levels) {
        EXPECT_EQ(SoundBank::VolumeForLevel(level), volume);
        // The level is read at load time, so each load must issue one volume call with the mapped
        // value.
        settings.soundVolume = level;
        TakeAudioCalls();
        ASSERT_GE(bank.LoadWave(path.c_str()), 0);
        EXPECT_EQ(Count(TakeAudioCalls(), "volume " + std::to_string(volume)), 1) << level;
    }
}

TEST_F(SoundBankTest, NoSoundDeviceLeavesTheBankNotReady) {
    // With no device the constructor leaves ready at 0, so GetDirectSound gives null and loads
    // fail.
    SetAudioBackend(AudioBackend::Absent);
    SoundBank bank(nullptr);
    EXPECT_EQ(bank.ready, 0);
    EXPECT_EQ(bank.GetDirectSound(), nullptr);
    std::string path = folder.Put("x.wav", MakeWave({}));
    EXPECT_EQ(bank.LoadWave(path.c_str()), -1);
}

TEST(SoundBankMixerTest, SixteenEffectsAndMovieVoicesPlayAtOnceOnTheMixer) {
    SetAudioBackend(AudioBackend::Mixer);
    testsupport::TempFolder folder{testsupport::TempFolder::Stay};
    WaveShape longSound;
    longSound.dataBytes = 16000; // one second at 8 kHz, 16-bit mono
    std::string path = folder.Put("long.wav", MakeWave(longSound));
    SoundBank bank(nullptr);
    // Skips rather than fails on machines where the mixer can't open a driver.
    if (!bank.ready) GTEST_SKIP() << "no SDL audio driver here";
    for (int i = 0; i < SoundBank::kSlots; ++i)
        ASSERT_EQ(bank.LoadWave(path.c_str()), i);
    for (int i = 0; i < SoundBank::kSlots; ++i)
        ASSERT_EQ(bank.Play(i, 1), 1) << i;
    // Two movie voices beside them.
    WAVEFORMATEX wf{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = 88200;
    desc.lpwfxFormat = &wf;
    DirectSoundBuffer* movie[2] = {};
    for (auto& m : movie) {
        ASSERT_EQ(bank.GetDirectSound()->CreateSoundBuffer(&desc, &m, nullptr), DS_OK);
        // Flags of 0 play the buffer once, so only DSBSTATUS_PLAYING is expected for it.
        ASSERT_EQ(m->Play(0, 0, 0), DS_OK);
    }
    for (int i = 0; i < SoundBank::kSlots; ++i) {
        EXPECT_EQ(SoundBufferProbe::Status(*bank.buffers[i]), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) << i;
    }
    for (auto* m : movie) {
        EXPECT_EQ(SoundBufferProbe::Status(*m), DSBSTATUS_PLAYING);
        m->Release();
    }
    bank.Stop(3);
    // Stop clears the slot's status to 0.
    EXPECT_EQ(SoundBufferProbe::Status(*bank.buffers[3]), 0u);
}

// A 24-bit file as sox writes it (plain PCM, 16-byte format chunk) plays as its 32-bit copy does.
TEST(SoundBankMixerTest, TwentyFourBitSamplesPlayAsTheirThirtyTwoBitCopy) {
    SetAudioBackend(AudioBackend::Mixer);
    SoundBank bank(nullptr);
    if (!bank.ready) GTEST_SKIP() << "no SDL audio driver here";
    const std::string fixtures = std::string(KARDOL_SOURCE_DIR) + "/tests/fixtures/";
    const int slot24 = bank.LoadWave((fixtures + "tone24.wav").c_str());
    const int slot32 = bank.LoadWave((fixtures + "tone24as32.wav").c_str());
    ASSERT_GE(slot24, 0);
    ASSERT_GE(slot32, 0);
    // 400 samples at 3 bytes each give 1200; sampleSize counts the file's own 24-bit bytes, before
    // any conversion.
    EXPECT_EQ(bank.sampleSize[slot24], 400u * 3); // 0.05 s at 8 kHz, mono
    const std::vector<uint8_t> played = SoundBufferProbe::Converted(*bank.buffers[slot24]);
    ASSERT_FALSE(played.empty());
    // The converted output must not be all zeros, so the match below can't pass just because both
    // buffers are silent.
    EXPECT_NE(std::count(played.begin(), played.end(), 0), static_cast<long>(played.size()));
    EXPECT_EQ(played, SoundBufferProbe::Converted(*bank.buffers[slot32]));
    EXPECT_EQ(bank.Play(slot24, 0), 1);
    EXPECT_EQ(SoundBufferProbe::Status(*bank.buffers[slot24]), DSBSTATUS_PLAYING);
}
