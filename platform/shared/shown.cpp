// SPDX-License-Identifier: GPL-3.0-or-later
// The picture last shown, and the DAC's colours.
#include "platform/shared/shown.h"

#include <cstring>

bool ShownPicture::palette_differs(const VgaState& now) const {
    return std::memcmp(dac, now.dac, sizeof dac) != 0;
}

// Compares the colours, not the indices: a border moved to another index with the same three DAC
// bytes needs no redraw.
bool ShownPicture::border_differs(const VgaState& now) const {
    return std::memcmp(dac + 3 * border, now.dac + 3 * now.border, 3) != 0;
}

bool ShownPicture::display_differs(const VgaState& now) const {
    return std::memcmp(display, now.display, sizeof display) != 0;
}

void ShownPicture::take(const VgaState& now) {
    std::memcpy(display, now.display, sizeof display);
    std::memcpy(dac, now.dac, sizeof dac);
    border = now.border;
}

// Reads 768 bytes, three to a colour, and packs each as 0xRRGGBB, so red ends in bits 16 to 23 and
// the top byte stays 0.
void dac_to_rgb(const uint8_t* dac, uint32_t* rgb256) {
    for (int i = 0; i < 256; ++i, dac += 3)
        rgb256[i] = uint32_t{platform_dac_to_8bit(dac[0])} << 16 |
                    uint32_t{platform_dac_to_8bit(dac[1])} << 8 | platform_dac_to_8bit(dac[2]);
}
