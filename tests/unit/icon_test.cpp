// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon as the asset tool draws it: every size shows its figures on a transparent
// ground, pixel for pixel, the larger sizes repeating the pixels of a small drawing, and the
// window icon's source holds exactly the pixels it says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assets/tool/art.h"
#include "assets/tool/icon.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Icon : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { art_load(std::string(KTOTAM_SOURCE_DIR) + "/assets"); }

    static uint8_t alpha(const Bytes& rgba, int size, int x, int y) {
        return rgba[(static_cast<size_t>(y) * size + x) * 4 + 3];
    }
    // The share of the icon's area the figures cover, 0..1.
    static double coverage(const Bytes& rgba, int size) {
        double sum = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) sum += alpha(rgba, size, x, y) / 255.0;
        return sum / (size * size);
    }
};

TEST_F(Icon, EverySizeShowsTheFiguresOnATransparentGround) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        Bytes rgba = icon_rgba(size);
        ASSERT_EQ(rgba.size(), static_cast<size_t>(size) * size * 4) << size;
        EXPECT_EQ(alpha(rgba, size, size - 1, 0), 0) << size;
        EXPECT_GT(coverage(rgba, size), 0.4) << size;
        EXPECT_LT(coverage(rgba, size), 0.9) << size;
    }
}

// A reduction of a large picture leaves half-covered pixels along every edge and the letter
// in grey; every size is drawn pixel for pixel, each pixel either the figure's or clear, with
// the letter in the font's black.
TEST_F(Icon, EverySizeIsDrawnPixelForPixel) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        Bytes rgba = icon_rgba(size);
        int partial = 0, black = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            partial += rgba[i + 3] != 0 && rgba[i + 3] != 255;
            black += rgba[i + 3] == 255 && rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0;
        }
        EXPECT_EQ(partial, 0) << size;
        EXPECT_GE(black, size * 3 / 4) << size << ": the letter's strokes";
    }
}

// The larger sizes repeat every pixel of the largest drawing they are a whole multiple of: 48
// of the 24-pixel one, the window's 64 and the rest of the 32-pixel one.
TEST_F(Icon, LargerSizesRepeatEveryPixelOfADrawing) {
    const std::pair<int, int> cases[] = {{48, 24}, {64, 32}, {128, 32}, {256, 32}};
    for (auto [size, base] : cases) {
        Bytes drawn = icon_rgba(base), large = icon_rgba(size);
        int k = size / base;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_TRUE(std::equal(&large[(y * size + x) * 4], &large[(y * size + x) * 4 + 4],
                                       &drawn[((y / k) * base + x / k) * 4]))
                    << size << " at " << x << "," << y;
    }
}

TEST_F(Icon, TheSignCarriesALetterInBlack) {
    Bytes rgba = icon_rgba(64);
    int black = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i + 3] == 255 && rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0) ++black;
    EXPECT_GE(black, 12) << "the letter's ink (at least a few strokes of the 8x8 font)";
}

TEST_F(Icon, WindowIconSourceHoldsEveryByte) {
    Bytes rgba = icon_rgba(WINDOW_ICON_SIZE);
    std::string source = icon_source(rgba, WINDOW_ICON_SIZE);
    EXPECT_NE(source.find("windowIconSize = " + std::to_string(WINDOW_ICON_SIZE) + ";"),
              std::string::npos);
    size_t open = source.find('{');
    ASSERT_NE(open, std::string::npos);
    EXPECT_EQ(static_cast<size_t>(
                  std::count(source.begin() + static_cast<long>(open), source.end(), ',')),
              rgba.size());
    // The bytes in order: the first ten as written.
    std::string first = "{\n   ";
    for (int i = 0; i < 10; ++i) {
        first += ' ';
        first += std::to_string(rgba[i]);
        first += ',';
    }
    EXPECT_NE(source.find(first), std::string::npos);
}

} // namespace
