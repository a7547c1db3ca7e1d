// Seeds of the movie opener and the sound bank's wave loader, played on the silent sound backend.
#include "SeedCorpus.h"

#include "engine/AviStream.h"
#include "engine/AviSystem.h"
#include "engine/ScreenSettings.h"
#include "engine/SoundBank.h"
#include "fuzz/seeds/builders/MediaFixtures.h"
#include "platform/AudioDevice.h"
#include "platform/Surface.h"
#include "tests/support/seams/AudioSeams.h"

namespace {

// The colour of a pixel mixes frame number and position by XOR, so neighbouring pixels and frames
// differ. For example, frame 1 at (1,0) gives 0x102030 ^ 0x40 = 0x102070.
uint32_t Pattern(uint32_t f, uint32_t x, uint32_t y) {
    return (f * 0x102030u) ^ (x * 0x40u) ^ (y * 0x4000u);
}

void AviSeeds(SeedCorpus& corpus) {
    // Every shape starts from the plain three-frame one. The others add audio of 300 samples,
    // switch to 16 bits at 5 by 3, or add empty chunks.
    fixtures::AviShape plain;
    plain.pixel = Pattern;
    plain.frames = 3;
    fixtures::AviShape sound = plain;
    sound.withAudio = true;
    sound.audioSamples = 300;
    fixtures::AviShape sixteen = plain;
    sixteen.bits = 16;
    sixteen.width = 5;
    sixteen.height = 3;
    // Empty chunks, which repeat the picture before them, within the movie and at its end.
    fixtures::AviShape gaps = plain;
    gaps.frames = 5;
    // Of the five frames, 1, 3 and 4 are empty chunks, and 0 and 2 carry pictures.
    gaps.empty = [](uint32_t f) { return f == 1 || f >= 3; };
    // The movie opener takes every seed and plays its first frame.
    auto* screen = new platform::Surface(24, 20, platform::kLayout565, 64, platform::DDSCAPS_OFFSCREENPLAIN);
    // The AVI system draws into this 24 by 20 surface for every seed; it is released after the
    // loop.
    TheAviSystem.SetTarget(nullptr, screen, nullptr);
    int n = 0;
    for (const auto& shape : {plain, sound, sixteen, gaps}) {
        // The seeds are named seed0.avi to seed3.avi in the order plain, sound, sixteen, gaps.
        const std::string name = "seed" + std::to_string(n++) + ".avi";
        const auto file = corpus.Write("avi", name, fixtures::MakeAvi(shape));
        Zu_AviStream stream;
        corpus.Check(stream.Open(file.c_str(), &TheAviSystem, 0) == 1 && stream.Start(0) == 1, "avi", name,
                     "the movie does not start");
        uint32_t shown = 1;
        // shown counts from 1 and steps only while the stream plays, at most shape.frames times. A
        // movie that plays through ends at frames + 1, which is 4 for the three-frame shapes and 6
        // for gaps, and stopping early leaves it smaller.
        for (; stream.playing && shown <= shape.frames; ++shown)
            stream.Step(-1);
        corpus.Check(shown == shape.frames + 1, "avi", name, "the movie does not play to its last frame");
        stream.Stop();
    }
    // Clears TheAviSystem.sound and then releases the surface made above.
    TheAviSystem.sound = nullptr;
    screen->Release();
}

// The wave loader takes the sound ones and refuses the two damaged ones.
void WaveSeeds(SeedCorpus& corpus) {
    ScreenSettings settings;
    // TheScreenSettings points at this local object only while the waves load, and it is reset to
    // null before the object goes out of scope.
    TheScreenSettings = &settings;
    fixtures::WaveShape plain16;
    plain16.fmtSize = 16;
    fixtures::WaveShape stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    fixtures::WaveShape listFirst;
    listFirst.listFirst = true;
    fixtures::WaveShape lying;
    lying.declaredDataSize = 1000;
    const struct {
        fixtures::WaveShape shape;
        bool accepted;
    } seeds[] = {{{}, true}, {plain16, true}, {stereo8, true}, {listFirst, false}, {lying, false}};
    int n = 0;
    for (const auto& seed : seeds) {
        const std::string name = "seed" + std::to_string(n++) + ".wav";
        const auto file = corpus.Write("wave", name, fixtures::MakeWave(seed.shape));
        SoundBank bank(nullptr);
        // A result of zero or more counts as accepted, and the message depends on which way the
        // expectation failed.
        corpus.Check((bank.LoadWave(file.c_str()) >= 0) == seed.accepted, "wave", name,
                     seed.accepted ? "the loader refuses it" : "the loader takes a damaged file");
    }
    TheScreenSettings = nullptr;
}

} // namespace

void WriteMediaSeeds(SeedCorpus& corpus) {
    // The null audio backend is chosen before any movie or wave opens, and TakeAudioCalls runs
    // only after both groups.
    platform::SetAudioBackend(platform::AudioBackend::Null);
    AviSeeds(corpus);
    WaveSeeds(corpus);
    platform::TakeAudioCalls();
}
