// SPDX-License-Identifier: GPL-3.0-or-later
// The display and its surfaces: graphics mode, screen and back buffer, whole-surface copies,
// the vertical retrace, and the out-of-memory policy of the kit.
#pragma once

#include <cstdint>

// 320x200 bytes, one palette index per pixel, rows of 320 bytes from the top.
using Surface = uint8_t*;
// A full-screen image of 64000 bytes in Surface layout, used only as a source.
using Picture = const uint8_t*;

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr uint16_t SCREEN_BYTES = 64000;

extern Surface screen;                 // the display memory
extern Surface backBuffer;             // where frames are composed; null until gfx_open
constexpr Picture noPicture = nullptr; // as a copy source: clear to colour 0
extern void (*outOfMemoryHandler)();   // called when a kit allocation fails
// Calls outOfMemoryHandler: gfx_out_of_memory by a direct call when it is the handler.
void gfx_memory_ran_out();
extern int16_t cpuLevel; // -1 not yet tested, 0 an 8086-class processor, 1 an 80286 or later

// Graphics mode, system hooks, processor class, back buffer; 1 when the back buffer could
// not be allocated (and the handler returned).
int16_t gfx_open(int16_t withBackBuffer);
void gfx_close();
void gfx_detect_cpu();
void gfx_copy_screen(Picture source, Surface destination);
void gfx_restore(Picture picture);
void gfx_present();
void gfx_wait_retrace();
// Text mode, "Ошибка выделения памяти.", status 3.
[[noreturn]] void gfx_out_of_memory();
