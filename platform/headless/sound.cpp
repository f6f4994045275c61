// SPDX-License-Identifier: GPL-3.0-or-later
// The headless backend's sound: the shared mixer run on the virtual clock. What the program
// plays is mixed up to each moment it starts or stops a sound, so a sound starts at the very
// sample its moment falls on, and a run gives the same samples every time. Nothing is mixed
// unless a run asks to keep the sound.
#include <cstdio>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/shared/mixer.h"

namespace {

bool keeping = false;
std::vector<int16_t> kept;

// Mixes up to the sample the virtual clock has reached.
void catch_up() {
    if (!keeping) return;
    uint64_t to = headless_now_us() * PLATFORM_SOUND_RATE / 1000000;
    if (to <= kept.size()) return;
    size_t from = kept.size();
    kept.resize(to);
    mixer_mix(kept.data() + from, static_cast<uint32_t>(to - from));
}

void put(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

} // namespace

bool platform_sound_open() {
    return true;
}

void platform_sound_play(const int16_t* samples, uint32_t count, uint32_t delayMs) {
    if (!keeping) return;
    catch_up();
    mixer_play(samples, count,
               static_cast<uint32_t>(uint64_t{delayMs} * PLATFORM_SOUND_RATE / 1000));
}

void platform_sound_stop() {
    catch_up();
    mixer_stop();
}

void headless_keep_sound(bool keep) {
    mixer_stop();
    keeping = keep;
    kept.clear();
}

const std::vector<int16_t>& headless_sound() {
    catch_up();
    // What still plays when the run ends is heard to its end.
    while (keeping && mixer_busy()) {
        size_t from = kept.size();
        kept.resize(from + PLATFORM_SOUND_RATE / 10);
        mixer_mix(kept.data() + from, PLATFORM_SOUND_RATE / 10);
    }
    return kept;
}

bool headless_write_sound(const char* path) {
    const std::vector<int16_t>& s = headless_sound();
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    auto bytes = static_cast<uint32_t>(s.size() * 2);
    std::fputs("RIFF", f);
    put(f, 36 + bytes, 4);
    std::fputs("WAVEfmt ", f);
    put(f, 16, 4);
    put(f, 1, 2); // PCM
    put(f, 1, 2); // mono
    put(f, PLATFORM_SOUND_RATE, 4);
    put(f, PLATFORM_SOUND_RATE * 2, 4);
    put(f, 2, 2);
    put(f, 16, 2);
    std::fputs("data", f);
    put(f, bytes, 4);
    for (int16_t v : s) put(f, static_cast<uint16_t>(v), 2);
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}
