// SPDX-License-Identifier: GPL-3.0-or-later
// The VGA state and the display calls every backend shares.
#include "platform/shared/vga.h"

#include <cstring>

VgaState vga;
StripPixels strip;

void vga_reset() {
    std::memset(vga.display, 0, sizeof vga.display);
    std::memset(vga.dac, 0, sizeof vga.dac);
    vga.border = 0;
    vga.graphics = false;
    strip = StripPixels{};
}

uint8_t* platform_display() {
    return vga.display;
}

void platform_write_dac(const uint8_t* rgb768) {
    // Masked into a buffer of its own, which the caller's table cannot overlap, the loop goes
    // many entries at a time: a fade writes the whole DAC at every step.
    uint8_t masked[PLATFORM_DAC_BYTES];
    for (int i = 0; i < PLATFORM_DAC_BYTES; ++i) masked[i] = rgb768[i] & 0x3F;
    std::memcpy(vga.dac, masked, sizeof masked);
}

void platform_read_dac(uint8_t* rgb768) {
    std::memcpy(rgb768, vga.dac, sizeof vga.dac);
}

void platform_set_border(uint8_t index) {
    vga.border = index;
}

uint8_t* platform_strip() {
    return strip.rgb;
}

void platform_show_strip(bool on) {
    strip.shown = on;
}

bool platform_strip_shown() {
    return strip.shown;
}
