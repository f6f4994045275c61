// SPDX-License-Identifier: GPL-3.0-or-later
// The web backend's sound, played by the browser (sound.js): the samples stay in the game's
// memory, where the page reads them when a sound first plays.
#include "platform/platform.h"

extern "C" {
int web_sound_open();
void web_sound_play(const int16_t* samples, uint32_t count, int rate, uint32_t delayMs);
void web_sound_stop();
}

bool platform_sound_open() {
    return web_sound_open() != 0;
}

void platform_sound_play(const int16_t* samples, uint32_t count, uint32_t delayMs) {
    web_sound_play(samples, count, PLATFORM_SOUND_RATE, delayMs);
}

void platform_sound_stop() {
    web_sound_stop();
}
