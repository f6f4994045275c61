// SPDX-License-Identifier: GPL-3.0-or-later
// A small animated GIF writer for the docs: frames of palette indices shown through the
// 6-bit DAC, as the display has them, each for its own time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct GifFrame {
    std::vector<uint8_t> pixels;    // width * height palette indices, rows from the top
    std::array<uint8_t, 768> dac{}; // red, green and blue of the 256 colours, 0..63 each
    int delayCs = 0;                // how long the frame stands, in hundredths of a second
};

// Writes the frames as a GIF that loops for ever, each pixel scale x scale; only the part of a
// frame that changed is stored, with the palette of the first frame unless its own differs.
// False when the file cannot be written or there is nothing to write.
bool gif_write(const std::string& path, const std::vector<GifFrame>& frames, int width, int height,
               int scale = 1);
