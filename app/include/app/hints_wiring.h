// SPDX-License-Identifier: GPL-3.0-or-later
// How the programs wire the helpers to the game: the keyboard strip under the picture, fed by
// the game's moments after whoever listened before, and a wrong key shown in its own colour.
#pragma once

#include "app/options.h"

// The palette entry a wrong character in the answer balloon is drawn in while the helpers
// are on: the palette's brightest red, which no text of the game is written in.
constexpr uint8_t WRONG_ANSWER_INK = 55;

// With --hints or --hints=mistakes, the strip is on below the picture from now on.
void keep_hints(const Options& options);
