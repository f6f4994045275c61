// SPDX-License-Identifier: GPL-3.0-or-later
// How the programs wire the sounds to the game: the sound file found where the art files
// are, and the game's moments handed to the sound as well as to whoever listened before.
#pragma once

#include "app/options.h"

// With --sound or --voice, plays what they ask for from now on. A missing or damaged sound
// file, or a system without sound, is said in one line on standard error, and the game plays
// silently.
void keep_sound(const Options& options);
