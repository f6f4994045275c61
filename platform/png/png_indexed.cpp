// SPDX-License-Identifier: GPL-3.0-or-later
// Palette indices through a DAC as an RGB PNG file, over either PNG writer.
#include <vector>

#include "platform/platform.h"
#include "platform/png/png_write.h"

bool png_write_indexed(const char* path, const uint8_t* pixels, int w, int h, const uint8_t* dac768,
                       int scale) {
    if (scale < 1) scale = 1;
    int sw = w * scale, sh = h * scale;
    std::vector<uint8_t> rgb(static_cast<size_t>(sw * sh) * 3);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const uint8_t* c = dac768 + 3 * pixels[(y / scale) * w + x / scale];
            uint8_t* o = &rgb[static_cast<size_t>(y * sw + x) * 3];
            for (int k = 0; k < 3; ++k) o[k] = platform_dac_to_8bit(c[k]);
        }
    return png_write_rgb(path, rgb.data(), sw, sh);
}
