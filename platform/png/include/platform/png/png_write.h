// SPDX-License-Identifier: GPL-3.0-or-later
// Writing pictures as PNG files: snapshots of the display, sheets and scenes of the tools.
#pragma once

#include <cstdint>

// 8-bit RGB rows, w x h pixels, 3 bytes a pixel; false when the file could not be written.
bool png_write_rgb(const char* path, const uint8_t* rgb, int w, int h);
// 8-bit RGBA rows (straight alpha), w x h pixels, 4 bytes a pixel: the program's icons.
bool png_write_rgba(const char* path, const uint8_t* rgba, int w, int h);
// Palette indices seen through a DAC of 6-bit components, each pixel scaled up by scale.
bool png_write_indexed(const char* path, const uint8_t* pixels, int w, int h, const uint8_t* dac768,
                       int scale = 1);
