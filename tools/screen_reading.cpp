// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the display.
#include "tools/screen_reading.h"

#include <cstring>

#include "game/state.h"
#include "gfx/display.h"
#include "gfx/text.h"

bool text_on_screen(const char* text, int x, int y, uint8_t colour) {
    for (int i = 0; text[i]; ++i) {
        const uint8_t* g = builtin_glyph(static_cast<uint8_t>(text[i]));
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b) {
                int px = x + i * 8 + b, py = y + r;
                // Paper pixels are skipped before the bounds test, so the background behind a
                // letter and blank columns past the edge don't matter, while ink off the display
                // fails the match.
                if (!(g[r] & (0x80 >> b))) continue;
                if (px < 0 || py < 0 || px >= SCREEN_WIDTH || py >= SCREEN_HEIGHT) return false;
                if (screen[py * SCREEN_WIDTH + px] != colour) return false;
            }
    }
    return true;
}

bool sprite_on_screen(const Sprite* s, int x, int y) {
    if (!gfx_sprite_ok(s)) return false;
    const uint8_t* px = sprite_pixels(s);
    int matched = 0, opaque = 0;
    for (int j = 0; j < s->height; ++j)
        for (int i = 0; i < s->width; ++i) {
            int sx = x - s->hotX + i, sy = y - s->hotY + j;
            uint8_t v = px[j * s->width + i];
            // Value 0 is transparent, and clipped pixels are not counted, so a sprite partly off
            // the display is judged by its visible part.
            if (!v || sx < 0 || sy < 0 || sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT) continue;
            ++opaque;
            matched += screen[sy * SCREEN_WIDTH + sx] == v;
        }
    // With 200 opaque pixels, 180 matches pass and 179 fail. Without the first test a wholly
    // clipped sprite would match, as 0 >= 0.
    return opaque > 0 && matched * 10 >= opaque * 9;
}

int sign_character(const uint8_t mask[8], int mode) {
    // The mode must be in range, as it indexes the sets unchecked.
    for (const char* c = charSets[mode - 1].data(); *c; ++c)
        if (std::memcmp(builtin_glyph(static_cast<uint8_t>(*c)), mask, 8) == 0)
            return static_cast<uint8_t>(*c);
    return -1;
}
