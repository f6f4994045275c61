// SPDX-License-Identifier: GPL-3.0-or-later
// The colour table and the fades.
#include "gfx/palette.h"

#include <cstring>

#include "gfx/display.h"
#include "platform/platform.h"
#include "sys/services.h"

namespace {

// Static, so a fade allocates nothing and gfx_get_palette can't return null to it.
uint8_t fadePalette[PALETTE_BYTES];

} // namespace

// Null asks for a new block, which the caller then owns; the result is null if the out-of-memory
// handler returns.
Palette gfx_get_palette(Palette palette) {
    if (!palette) {
        palette = static_cast<uint8_t*>(sys_alloc(PALETTE_BYTES));
        if (!palette) {
            gfx_memory_ran_out();
            return nullptr;
        }
    }
    platform_read_dac(palette);
    return palette;
}

void gfx_set_palette(const uint8_t* palette) {
    static const uint8_t black[PALETTE_BYTES] = {};
    // Masked before the wait, so no interrupt handler delays the write once the retrace is seen.
    platform_mask_interrupts();
    gfx_wait_retrace();
    platform_set_border(0);
    platform_write_dac(palette ? palette : black);
    platform_unmask_interrupts();
}

void gfx_fade_to(const uint8_t* goal) {
    gfx_get_palette(fadePalette);
    for (int k = 63; k >= 1; --k) {
        for (int i = 0; i < PALETTE_BYTES; ++i) {
            uint8_t& c = fadePalette[i];
            if (!goal) {
                if (c != 0) --c;
                continue;
            }
            uint8_t t = goal[i];
            // Falling starts at once, rising waits until the steps left equal the distance: from
            // 10 to 40 a component holds until k is 30, then gains one per step and arrives at k =
            // 1.
            if (t < c)
                --c;
            else if (t > c && t - c == k)
                ++c;
        }
        gfx_set_palette(fadePalette);
    }
}
