// SPDX-License-Identifier: GPL-3.0-or-later
// Sound for a backend that has no sound output yet: the game plays silently.
#include "platform/platform.h"

bool platform_sound_open() {
    return false;
}

void platform_sound_play(const int16_t*, uint32_t, uint32_t) {}

void platform_sound_stop() {}
