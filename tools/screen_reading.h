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
