// SPDX-License-Identifier: GPL-3.0-or-later
// Practice games: the characters of a mode's row drawn with weights, so that some come more
// often. With no weights set, a draw is the game's own, draw for draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The weights of the characters of a mode's row (1..5), one for each, in the row's order; an
// empty list, a list of another length or weights summing to 0 or past 32768 set none.
void set_practice_weights(uint16_t mode, const std::vector<uint16_t>& weights);
void clear_practice_weights();
// The position in the row of a mode (length characters) for a random number draw
// (0..32767): draw % length when the mode has no weights.
size_t pick_character(uint16_t mode, int16_t draw, int16_t length);
