// SPDX-License-Identifier: GPL-3.0-or-later
// Reading PNG files back as 8-bit RGB: the tests compare snapshots and screenshots with it.
#pragma once

#include <cstdint>
#include <vector>

struct PngImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // rows of width pixels, 3 bytes a pixel
};

// False when the file is missing or is no PNG file this reader understands.
bool png_read_rgb(const char* path, PngImage& out);
