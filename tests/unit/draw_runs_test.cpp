// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite drawing many pixels at a time, against the plain rule pixel by pixel: every width
// around the run lengths (8 and 16), every flag, whole and cut at each edge, with rows that
// mix transparent, opaque and partly transparent runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/chunk.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "sys/services.h"

namespace {

constexpr uint8_t UNDER = 0xEE;

// Pixel (i, j) of a w-wide test sprite: long transparent and opaque stretches, a lone pixel
// here and there, and colours that tell every source pixel from its neighbours.
uint8_t pixel(int i, int j, int w) {
    int k = (i + 3 * j) % 23;
    if (k < 6) return 0;                                      // a transparent stretch
    if (k == 9 || k == 14 || (i == w - 1 && j % 2)) return 0; // lone holes, a ragged edge
    return static_cast<uint8_t>(1 + (i * 7 + j * 31) % 250);
}

// The rule: source pixel (i, j) lands at (left + i, top + j), counted from the other side with
// GFX_MIRROR or GFX_FLIP, when it is not 0 and the place is on the surface.
std::vector<uint8_t> by_the_rule(const Sprite* s, int x, int y, int flags) {
    std::vector<uint8_t> out(SCREEN_BYTES, UNDER);
    int left = x - s->hotX, top = y - s->hotY;
    for (int j = 0; j < s->height; ++j)
        for (int i = 0; i < s->width; ++i) {
            uint8_t v = sprite_pixels(s)[j * s->width + i];
            int px = left + ((flags & GFX_MIRROR) ? s->width - 1 - i : i);
            int py = top + ((flags & GFX_FLIP) ? s->height - 1 - j : j);
            if (v && px >= 0 && px < SCREEN_WIDTH && py >= 0 && py < SCREEN_HEIGHT)
                out[static_cast<size_t>(py) * SCREEN_WIDTH + static_cast<size_t>(px)] = v;
        }
    return out;
}

TEST(DrawRuns, EveryWidthFlagAndEdgeMatchesThePixelRule) {
    const int widths[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 26, 31, 32, 33, 44, 82};
    struct Place {
        int x, y;
    };
    // The sprite's box has its top left corner at (x, y): inside, and cut at each edge by
    // a few pixels (less than, and more than, one run).
    const Place places[] = {{100, 60}, {-3, 60},   {-20, 60}, {310, 60},  {290, 60},
                            {100, -2}, {100, 195}, {-5, -5},  {315, 196}, {0, 0}};
    for (int w : widths) {
        const int h = 5;
        auto* s = static_cast<Sprite*>(sys_alloc(static_cast<uint16_t>(8 + w * h)));
        ASSERT_NE(s, nullptr);
        *s = Sprite{static_cast<int16_t>(w), h, 0, 0};
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) sprite_pixels(s)[j * w + i] = pixel(i, j, w);
        for (int flags = 0; flags < 4; ++flags)
            for (const Place& p : places) {
                std::vector<uint8_t> drawn(SCREEN_BYTES, UNDER);
                gfx_draw_to(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), s, drawn.data(),
                            static_cast<int16_t>(flags));
                std::vector<uint8_t> want = by_the_rule(s, p.x, p.y, flags);
                size_t first = 0;
                while (first < want.size() && drawn[first] == want[first]) ++first;
                ASSERT_EQ(first, want.size())
                    << "width " << w << " flags " << flags << " at (" << p.x << ", " << p.y
                    << "): first difference at x " << first % SCREEN_WIDTH << " y "
                    << first / SCREEN_WIDTH;
            }
        sys_free(s);
    }
}

} // namespace
