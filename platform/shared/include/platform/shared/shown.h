// SPDX-License-Identifier: GPL-3.0-or-later
// What a backend that shows the picture (a window, the page's canvas) last showed: the
// display memory, the DAC and the border it was made of, to tell whether the VGA state makes
// another picture now; and the DAC's colours as 8-bit ones, as every backend shows them.
#pragma once

#include <cstdint>

#include "platform/shared/vga.h"

struct ShownPicture {
    uint8_t display[PLATFORM_PIXELS] = {};
    uint8_t dac[PLATFORM_DAC_BYTES] = {};
    uint8_t border = 0; // the palette index of the border shown

    // A palette entry is not the one shown.
    bool palette_differs(const VgaState& now) const;
    // The border's colour is not the one shown: a new index with the same colour shows
    // nothing new, a new colour in the same entry does.
    bool border_differs(const VgaState& now) const;
    bool display_differs(const VgaState& now) const;
    // Anything of the picture is not what was shown.
    bool differs(const VgaState& now) const {
        return palette_differs(now) || border_differs(now) || display_differs(now);
    }
    // What the VGA state makes is shown now.
    void take(const VgaState& now);
};

// The DAC's 256 entries as 8-bit colours (platform_dac_to_8bit), 0xRRGGBB each.
void dac_to_rgb(const uint8_t* dac, uint32_t* rgb256);
