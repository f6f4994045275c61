// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer's voices.
#include "platform/shared/mixer.h"

#include <algorithm>
#include <iterator>

namespace {

struct Voice {
    const int16_t* samples = nullptr;
    uint32_t count = 0;
    // Samples of the stream still to pass before the sound starts, then its position.
    uint32_t wait = 0;
    uint32_t at = 0;
    // The order sounds were started in, to tell the oldest.
    uint64_t started = 0;
    bool on() const { return samples != nullptr && at < count; }
};

Voice voices[MIXER_VOICES];
uint64_t starts = 0;

// Where the limiter's knee is: a sum up to it passes unchanged, so one sound alone is heard
// sample for sample as it was made. Above it, several sounds at full scale at once (answers
// typed the instant their visitors arrive) bend smoothly towards full scale instead of being
// cut flat there, which is heard as a crackle. The curve leaves the knee at the slope of the
// straight line and never reaches full scale: knee + room * over / (over + room). Integers
// only, so every machine mixes the same samples.
constexpr int32_t KNEE = 24576;
constexpr int32_t ROOM = 32767 - KNEE;

int16_t limit(int32_t sum) {
    int32_t size = sum < 0 ? -sum : sum;
    if (size <= KNEE) return static_cast<int16_t>(sum);
    int64_t over = size - KNEE;
    int32_t bent = KNEE + static_cast<int32_t>(int64_t{ROOM} * over / (over + ROOM));
    return static_cast<int16_t>(sum < 0 ? -bent : bent);
}

} // namespace

void mixer_play(const int16_t* samples, uint32_t count, uint32_t delay) {
    if (!samples || count == 0) return;
    Voice* slot = &voices[0];
    for (Voice& v : voices) {
        if (!v.on()) {
            slot = &v;
            break;
        }
        if (v.started < slot->started) slot = &v;
    }
    *slot = Voice{samples, count, delay, 0, ++starts};
}

void mixer_stop() {
    for (Voice& v : voices) v = Voice{};
}

void mixer_mix(int16_t* out, uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
        int32_t sum = 0;
        for (Voice& v : voices) {
            if (!v.on()) continue;
            if (v.wait > 0) {
                --v.wait;
                continue;
            }
            sum += v.samples[v.at++];
        }
        out[i] = limit(sum);
    }
}

bool mixer_busy() {
    return std::any_of(std::begin(voices), std::end(voices), [](const Voice& v) { return v.on(); });
}
