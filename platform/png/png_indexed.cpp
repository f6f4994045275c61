// SPDX-License-Identifier: GPL-3.0-or-later
// Palette indices through a DAC as an RGB PNG file, over either PNG writer.
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/png/png_write.h"

bool png_write_indexed(const char* path, const uint8_t* pixels, int w, int h, const uint8_t* dac768,
                       int scale) {
    if (scale < 1) scale = 1;
    int sw = w * scale, sh = h * scale;
    // The 256 colours in 8-bit components once, then each pixel's three bytes from them; each
    // row of the picture is widened once and copied for the rows of its scale.
    uint8_t colours[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) colours[i] = platform_dac_to_8bit(dac768[i]);
    const auto width = static_cast<size_t>(w), times = static_cast<size_t>(scale);
    const size_t rowBytes = width * times * 3;
    std::vector<uint8_t> rgb(rowBytes * static_cast<size_t>(sh));
    for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
        uint8_t* first = &rgb[y * times * rowBytes];
        uint8_t* o = first;
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* c = colours + 3 * size_t{pixels[y * width + x]};
            for (size_t r = 0; r < times; ++r, o += 3) std::memcpy(o, c, 3);
        }
        for (size_t r = 1; r < times; ++r) std::memcpy(first + r * rowBytes, first, rowBytes);
    }
    return png_write_rgb(path, rgb.data(), sw, sh);
}
