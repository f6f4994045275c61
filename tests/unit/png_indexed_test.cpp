// SPDX-License-Identifier: GPL-3.0-or-later
// Palette indices written as an RGB PNG file: each pixel is its DAC entry in 8-bit components,
// repeated scale times across and down.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/png/png_read.h"
#include "platform/png/png_write.h"
#include "tests/scratch.h"

namespace {

TEST(PngIndexed, EveryPixelIsItsColourScaledUp) {
    // Five by three pixels whose colours differ from their neighbours': a pixel taken from the
    // wrong place, or a row or column repeated too often, shows.
    const int w = 5, h = 3;
    std::vector<uint8_t> pixels(w * h);
    for (int i = 0; i < w * h; ++i) pixels[i] = static_cast<uint8_t>(i * 37 + 1);
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 7 + i / 64) % 64);
    std::filesystem::path dir = make_scratch_dir("png-indexed");
    for (int scale : {1, 2, 3}) {
        std::string path = (dir / ("scale" + std::to_string(scale) + ".png")).string();
        ASSERT_TRUE(png_write_indexed(path.c_str(), pixels.data(), w, h, dac, scale));
        PngImage image;
        ASSERT_TRUE(png_read_rgb(path.c_str(), image));
        ASSERT_EQ(image.width, w * scale);
        ASSERT_EQ(image.height, h * scale);
        for (int y = 0; y < h * scale; ++y)
            for (int x = 0; x < w * scale; ++x)
                for (int k = 0; k < 3; ++k) {
                    uint8_t index = pixels[(y / scale) * w + x / scale];
                    EXPECT_EQ(image.rgb[(y * w * scale + x) * 3 + k],
                              platform_dac_to_8bit(dac[index * 3 + k]))
                        << "scale " << scale << " at " << x << "," << y;
                }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
