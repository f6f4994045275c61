// SPDX-License-Identifier: GPL-3.0-or-later
// The VGA as the game knew it, kept alike by every backend: 64000 bytes of display memory, the
// DAC's 256 entries of 6-bit components, the border colour and the mode. The display calls of
// the platform contract (platform_display, platform_write_dac, platform_read_dac,
// platform_set_border) are defined here once; a backend sets the mode itself
// (platform_set_graphics_mode) and turns this state into pixels in its own way.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct VgaState {
    uint8_t display[PLATFORM_PIXELS] = {};
    uint8_t dac[PLATFORM_DAC_BYTES] = {}; // 6-bit components, as written through the DAC
    uint8_t border = 0;                   // palette index of the overscan
    bool graphics = false;                // the 320x200x256 mode (false: the text mode)
};

// The helpers' strip below the picture (platform_strip).
struct StripPixels {
    uint8_t rgb[PLATFORM_STRIP_BYTES] = {};
    bool shown = false;
};

// An extern declaration, which clang-tidy takes for a definition in a header.
extern VgaState vga;      // NOLINT(bugprone-dynamic-static-initializers)
extern StripPixels strip; // NOLINT(bugprone-dynamic-static-initializers)

// Back to the state at power-on: all black, the text mode, no strip.
void vga_reset();
