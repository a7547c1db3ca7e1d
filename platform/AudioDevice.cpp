#include "platform/AudioDevice.h"

#include "platform/AudioDeviceState.h"
#include "platform/SdlMemory.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

constexpr int kMixChannels = 32; // 16 effect slots and the movie voices, with room to spare
// The device is opened in this format and SDL converts to whatever the hardware takes, so sound
// buffers are converted for it before the device is open.
constexpr int kMixRate = 44100;
constexpr Uint16 kMixFormat = AUDIO_S16SYS;
constexpr int kMixOutputs = 2;

void OpenMixerDevice(MixerOpening* opening) {
    const MixerLibraryLoad& library = SharedMixerLibrary();
    if (!library.loaded) {
        opening->error = library.error;
        return;
    }
    const MixerFunctions& mix = library.mix;
    if (mix.Mix_OpenAudioDevice(kMixRate, kMixFormat, kMixOutputs, 1024, nullptr, 0) != 0) {
        opening->error = std::string("cannot open the mixer (") + SDL_GetError() + ")";
        return;
    }
    mix.Mix_Init(MIX_INIT_MP3);
    mix.Mix_AllocateChannels(kMixChannels);
    opening->mix = &mix;
}

// Under the device's lock.
const MixerFunctions* JoinOpener(AudioDeviceState& device) {
    if (device.opener.joinable()) {
        device.opener.join();
        if (!device.opening.mix) std::fprintf(stderr, "audio: %s, no sound\n", device.opening.error.c_str());
    }
    return device.opening.mix;
}

} // namespace

AudioDeviceState& TheAudioDevice() {
    static AudioDeviceState state;
    return state;
}

AudioBackend GetAudioBackend() {
    std::lock_guard lock(TheAudioDevice().lock);
    return TheAudioDevice().backend;
}

bool AcquireMixer() {
    AudioDeviceState& device = TheAudioDevice();
    std::lock_guard lock(device.lock);
    if (device.backend == AudioBackend::Absent) return false;
    if (device.backend == AudioBackend::Null || device.mixerUsers > 0) {
        ++device.mixerUsers;
        return true;
    }
    // Headless runs are silent: the dummy driver consumes sound in real time without a device.
    const char* headless = SDL_getenv("KARDOL_HEADLESS");
    if (headless && headless[0] == '1' && !SDL_getenv("SDL_AUDIODRIVER"))
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    UseSdlMemoryWithPagesPresent();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no sound device (%s)\n", SDL_GetError());
        return false;
    }
    JoinOpener(device); // a former opening, released before it was used
    device.opening = MixerOpening{};
    device.opener = std::thread(OpenMixerDevice, &device.opening);
    device.mixerUsers = 1;
    return true;
}

void ReleaseMixer() {
    AudioDeviceState& device = TheAudioDevice();
    std::lock_guard lock(device.lock);
    if (device.mixerUsers == 0) return;
    if (--device.mixerUsers > 0 || device.backend != AudioBackend::Mixer) return;
    if (const MixerFunctions* mix = JoinOpener(device)) {
        mix->Mix_HaltChannel(-1);
        mix->Mix_HaltMusic();
        mix->Mix_CloseAudio();
        mix->Mix_Quit();
    }
    device.opening = MixerOpening{};
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const MixerFunctions* Mixer() {
    AudioDeviceState& device = TheAudioDevice();
    std::lock_guard lock(device.lock);
    return device.mixerUsers > 0 && device.backend == AudioBackend::Mixer ? JoinOpener(device) : nullptr;
}

void MixerFormat(int* rate, unsigned short* format, int* channels) {
    if (rate) *rate = kMixRate;
    if (format) *format = kMixFormat;
    if (channels) *channels = kMixOutputs;
}

void RecordAudioCall(const std::string& line) {
    std::lock_guard lock(TheAudioDevice().lock);
    TheAudioDevice().calls.push_back(line);
}

} // namespace platform
