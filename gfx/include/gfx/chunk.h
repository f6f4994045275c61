// SPDX-License-Identifier: GPL-3.0-or-later
// Picture chunks and sprites: the run-length coded items of the asset files, the Sprite
// record and its hotspot, and sprites cut out of a surface.
#pragma once

#include <cstdint>

#include "sys/services.h"

// A Sprite is a heap block: this 8-byte header followed by width x height pixels, rows from
// the top; colour 0 is transparent. The hotspot lands on the drawing point.
struct Sprite {
    int16_t width;
    int16_t height;
    int16_t hotX;
    int16_t hotY;
};

inline uint8_t* sprite_pixels(Sprite* s) {
    return reinterpret_cast<uint8_t*>(s) + 8;
}
inline const uint8_t* sprite_pixels(const Sprite* s) {
    return reinterpret_cast<const uint8_t*>(s) + 8;
}
// True when the sprite's sizes are at least 1 and its pixels lie inside its block: sprites
// come from outside files, and one that claims more than it holds is never drawn.
bool gfx_sprite_ok(const Sprite* s);

// Reads one chunk from the stream into a new heap block of its unpacked size.
uint8_t* gfx_read_chunk(Stream* file);
Sprite* gfx_read_sprite(Stream* file, int16_t hotX, int16_t hotY);
// Requests: r >= 0 as it stands; -1 the centre (size / 2); -2 or less the last column or row.
void gfx_set_hotspot(Sprite* sprite, int16_t hotX, int16_t hotY);
// Copies the width x height pixels at (x, y) of source into sprite (or a new one). Null, with
// nothing touched, when the area does not lie inside the surface or the sprite passed in has
// not the room for it.
Sprite* gfx_grab(int16_t x, int16_t y, int16_t width, int16_t height, Sprite* sprite,
                 const uint8_t* source);
