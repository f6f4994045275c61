// SPDX-License-Identifier: GPL-3.0-or-later
// The VGA state and the display calls every backend shares.
#include "platform/shared/vga.h"

#include <cstring>

VgaState vga;

void vga_reset() {
    std::memset(vga.display, 0, sizeof vga.display);
    std::memset(vga.dac, 0, sizeof vga.dac);
    vga.border = 0;
    vga.graphics = false;
}

uint8_t* platform_display() {
    return vga.display;
}

void platform_write_dac(const uint8_t* rgb768) {
    for (int i = 0; i < PLATFORM_DAC_BYTES; ++i) vga.dac[i] = rgb768[i] & 0x3F;
}

void platform_read_dac(uint8_t* rgb768) {
    std::memcpy(rgb768, vga.dac, sizeof vga.dac);
}

void platform_set_border(uint8_t index) {
    vga.border = index;
}
