// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite drawing with clipping, mirroring and transparency, and the rectangle routines.
#pragma once

#include <cstdint>

#include "gfx/chunk.h"
#include "gfx/display.h"

constexpr int16_t GFX_MIRROR = 1; // left-right
constexpr int16_t GFX_FLIP = 2;   // top-bottom

void gfx_draw(int16_t x, int16_t y, const Sprite* sprite, int16_t flags);
void gfx_draw_to(int16_t x, int16_t y, const Sprite* sprite, Surface target, int16_t flags);
// Narrows the rectangle to the visible area; false when nothing of it remains.
bool gfx_clip(int16_t& x, int16_t& y, int16_t& w, int16_t& h);
void gfx_copy_rect(int16_t x, int16_t y, int16_t w, int16_t h, const uint8_t* source,
                   Surface target);
void gfx_fill_rect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour, Surface target);
// One-pixel outline; the caller keeps it inside the visible area (pixels outside it are not
// drawn).
void gfx_frame_rect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour, Surface target);
