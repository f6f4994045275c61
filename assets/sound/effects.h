// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound effects, synthesised by the asset tool into the sound file.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/bank.h"

// Every effect the sound file holds.
const std::vector<SoundKey>& effect_keys();
// One effect's samples at SOUND_RATE, the same on every build.
std::vector<int16_t> effect_samples(SoundKey key);
