// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the display as a player sees it: whether a text or a sprite stands at a place.
#pragma once

#include <cstdint>

#include "gfx/chunk.h"

// True when the code page 866 text stands at (x, y) of the display with every ink pixel of
// the game's font in the colour.
bool text_on_screen(const char* text, int x, int y, uint8_t colour);
// True when nearly every opaque pixel of the sprite drawn with its hotspot at (x, y) is on
// the display as drawn (texts and characters drawn over a sprite take a few of its pixels).
bool sprite_on_screen(const Sprite* sprite, int x, int y);

// A character in black ink (pixel value 0) on a plain sign in the 8x8 cell at (x, y) of the
// 320x200 picture, as a player reads a visitor's sign, through pixel(px, py): true, with the
// rows of its ink in mask, when the cell has a one-pixel border all of one colour that is not
// the ink and holds nothing but ink and that colour.
template <class Pixel> bool sign_mask(const Pixel& pixel, int x, int y, uint8_t mask[8]) {
    if (x < 1 || y < 1 || x + 9 > 320 || y + 9 > 200) return false;
    auto sign = pixel(x - 1, y - 1);
    if (sign == 0) return false;
    for (int i = -1; i <= 8; ++i)
        for (int j : {-1, 8})
            if (pixel(x + i, y + j) != sign || pixel(x + j, y + i) != sign) return false;
    for (int r = 0; r < 8; ++r) {
        mask[r] = 0;
        for (int b = 0; b < 8; ++b) {
            auto p = pixel(x + b, y + r);
            if (p == 0)
                mask[r] |= static_cast<uint8_t>(0x80 >> b);
            else if (p != sign)
                return false;
        }
    }
    return true;
}
// The character of game mode mode's set (1 to 5) whose glyph is the mask, or -1: look-alike
// letters of the two alphabets share their glyphs, so the mode decides.
int sign_character(const uint8_t mask[8], int mode);
