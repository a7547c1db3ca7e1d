#include "engine/MusicPlayer.h"

#include "engine/ScreenSettings.h"
#include "engine/SoundBank.h"

#include <cstdio>

using namespace platform::gaudio;

GAudio* TheAudio = nullptr;
GSound* TheMusicStream = nullptr;

namespace {

// Failures are reported and the game goes on without music. The player is not asked to press a
// key: the game has no console, so that wait would hang it.
void ReportAudioError(const char* what) {
    std::fprintf(stdout, "%s: %s\n", what, TheAudio ? TheAudio->getLastErrorString() : "no audio");
    std::fflush(stdout);
}

void DropAudio() {
    delete TheAudio;
    TheAudio = nullptr;
}

} // namespace

float MusicVolumeForLevel(int level) {
    return static_cast<float>(level) / 12.0f;
}

void InitAudio(void* mainWindow) {
    TheAudio = new GAudio;
    if (TheAudio->init(2, 44100, 0) != ERR_OK) {
        // No music and no sound-effect bank for this run.
        ReportAudioError("music");
        DropAudio();
        return;
    }
    TheAudio->installSoftwareMixer();
    TheAudio->setAudioStageStatus(1, 1);
    if (!TheSoundBank) {
        TheSoundBank = new SoundBank(mainWindow);
        if (!TheSoundBank->ready) {
            delete TheSoundBank;
            TheSoundBank = nullptr;
        }
    }
    if (TheSoundBank) TheSoundBank->Nop(10);
}

void PlayMusic(const char* fileName, int loop) {
    if (!TheAudio) return;
    if (TheMusicStream) {
        TheMusicStream->stop();
        TheMusicStream->release();
        TheMusicStream = nullptr;
    }
    MusicOpenRecord record;
    record.kind = kOpenRecordKind;
    record.fileName = fileName;
    record.playMode = loop ? kPlayLooping : kPlayOnce;
    record.word6 = 4;
    record.word7 = 1;
    if (TheAudio->getSoundClass(kMusicSoundClass, &record, &TheMusicStream) != ERR_OK) {
        // A track that cannot be opened ends the music for the rest of the run.
        ReportAudioError("music");
        TheMusicStream = nullptr;
        DropAudio();
        return;
    }
    TheMusicStream->setVolume(MusicVolumeForLevel(TheScreenSettings ? TheScreenSettings->musicVolume : 12));
    TheMusicStream->start();
}

void ShutdownAudio() {
    if (TheMusicStream) {
        TheMusicStream->stop();
        TheMusicStream->release();
        TheMusicStream = nullptr;
    }
    DropAudio();
}

void SetMusicVolume() {
    if (!TheMusicStream) return;
    TheMusicStream->setVolume(MusicVolumeForLevel(TheScreenSettings ? TheScreenSettings->musicVolume : 12));
}
