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
    size_t rowBytes = static_cast<size_t>(sw) * 3;
    std::vector<uint8_t> rgb(rowBytes * static_cast<size_t>(sh));
    for (int y = 0; y < h; ++y) {
        uint8_t* o = &rgb[static_cast<size_t>(y) * scale * rowBytes];
        const uint8_t* row = pixels + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = colours + 3 * row[x];
            for (int r = 0; r < scale; ++r, o += 3) std::memcpy(o, c, 3);
        }
        for (int r = 1; r < scale; ++r)
            std::memcpy(&rgb[(static_cast<size_t>(y) * scale + r) * rowBytes],
                        &rgb[static_cast<size_t>(y) * scale * rowBytes], rowBytes);
    }
    return png_write_rgb(path, rgb.data(), sw, sh);
}
