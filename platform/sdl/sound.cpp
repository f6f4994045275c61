// SPDX-License-Identifier: GPL-3.0-or-later
// The window backend's sound: one SDL audio device whose callback runs the shared mixer. Its
// buffer is 512 samples (23 ms), so a sound starts within some 25 ms of its moment. Without a
// device, or when opening one fails, the game plays silently after one line on standard
// error.
#include <SDL.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/shared/mixer.h"

namespace {

SDL_AudioDeviceID device = 0;
bool tried = false;

void mix(void*, Uint8* stream, int bytes) {
    mixer_mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(bytes) / 2);
}

} // namespace

bool platform_sound_open() {
    if (tried) return device != 0;
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "ktotam: no sound: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = PLATFORM_SOUND_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = mix;
    // The mixer's rate and format are fixed: SDL converts to what the device takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        std::fprintf(stderr, "ktotam: no sound: %s\n", SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void platform_sound_play(const int16_t* samples, uint32_t count, uint32_t delayMs) {
    if (device == 0) return;
    SDL_LockAudioDevice(device);
    mixer_play(samples, count,
               static_cast<uint32_t>(uint64_t{delayMs} * PLATFORM_SOUND_RATE / 1000));
    SDL_UnlockAudioDevice(device);
}

void platform_sound_stop() {
    if (device == 0) return;
    SDL_LockAudioDevice(device);
    mixer_stop();
    SDL_UnlockAudioDevice(device);
}
