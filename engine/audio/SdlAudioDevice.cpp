// SPDX-License-Identifier: MIT
#include "engine/audio/SdlAudioDevice.h"

#include <atomic>

#include <SDL.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace zv {

namespace {
// Runs one SDL playback device whose callback fills each buffer from the mixer. Open starts the
// audio subsystem if needed, opens the device, sets the open flag and only then starts playback;
// Close takes it down again. The callback counter is atomic because SDL runs the callback on its
// own thread.
constexpr int BUFFER_FRAMES = 1024;

SDL_AudioDeviceID device = 0;
// True only while this code holds a start of the audio subsystem, so Close does not quit one that
// was already running.
bool initialisedAudio = false;
std::atomic<bool> open{false};
std::atomic<long> callbacks{0};

void Callback(void*, Uint8* stream, int length) {
    // SDL gives the length in bytes; a stereo float frame takes 8, so 8192 bytes are 1024 frames.
    int frames = length / static_cast<int>(sizeof(float) * AudioMixer::CHANNELS);
    AudioMixer::Get().Mix(reinterpret_cast<float*>(stream), frames);
    callbacks.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

bool SdlAudioDevice::Open() {
    if (open.load())
        return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning("Audio: no SDL audio (", SDL_GetError(), "); playing silently");
            return false;
        }
        initialisedAudio = true;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::CHANNELS;
    want.samples = BUFFER_FRAMES;
    want.callback = Callback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        Log::Warning("Audio: cannot open an SDL audio device (", SDL_GetError(), "); playing silently");
        // Undoes the start made above, so a later Open begins from the same state.
        if (initialisedAudio)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialisedAudio = false;
        return false;
    }
    // SDL opens a device paused, so the counter is reset before the first callback can add to it.
    callbacks.store(0);
    open.store(true);
    SDL_PauseAudioDevice(device, 0);
    Log::Info("Audio: ", SDL_GetCurrentAudioDriver(), " device open at ", have.freq, " Hz");
    return true;
}

void SdlAudioDevice::Close() {
    if (!open.load())
        return;
    // Returns after the callback thread has finished its last buffer.
    SDL_CloseAudioDevice(device);
    device = 0;
    open.store(false);
    if (initialisedAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialisedAudio = false;
}

bool SdlAudioDevice::IsOpen() {
    return open.load();
}

long SdlAudioDevice::callbackCount() {
    return callbacks.load(std::memory_order_relaxed);
}

}  // namespace zv
