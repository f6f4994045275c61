// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer every backend with a sample stream shares: a few sounds playing at once, each
// from its own start, summed into mono 16-bit samples. It holds no lock and no clock: the
// window's audio thread calls it under the device's lock, the headless backend on its
// virtual clock, so both hear the same samples for the same sounds.
#pragma once

#include <cstdint>

// How many sounds play at once; a sound started when all are busy takes the place of the one
// that started first.
inline constexpr int MIXER_VOICES = 8;

// Starts `count` samples playing after `delay` samples of the stream from now. The samples
// must stay as they are while they play.
void mixer_play(const int16_t* samples, uint32_t count, uint32_t delay);
// Stops every sound at once.
void mixer_stop();
// The next `frames` samples of the stream, each sound's samples added. A sum up to some
// three quarters of full scale is left as it is; a louder one is bent softly under full scale,
// never clipped flat nor wrapped.
void mixer_mix(int16_t* out, uint32_t frames);
// Whether any sound is playing or waiting to start.
bool mixer_busy();
