// SPDX-License-Identifier: GPL-3.0-or-later
// The colour table: reading and writing the DAC, and the 63-step fades.
#pragma once

#include <cstdint>

// 768 bytes: red, green, blue of the 256 colours, each 0..63.
using Palette = uint8_t*;
constexpr int PALETTE_BYTES = 768;
constexpr const uint8_t* blackPalette = nullptr; // writing it makes every colour black

Palette gfx_get_palette(Palette palette);
void gfx_set_palette(const uint8_t* palette);
// Fades from what the DAC shows now to goal (or black) in 63 retrace-timed steps.
void gfx_fade_to(const uint8_t* goal);
