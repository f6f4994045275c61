// SPDX-License-Identifier: GPL-3.0-or-later
// window-sign: reads the character in a cell of a screenshot of the game's window, black ink
// on a plain sign, as a player reads the visitor's sign; for the scripts that play the real
// window. The screenshot comes as raw RGB on standard input, the 320x200 picture placed in it
// as the window places it.
//
//   window-sign WIDTH HEIGHT X Y MODE < rgb
//
// MODE (1 to 5) is the game mode whose characters the cell may show: look-alike letters of
// the two alphabets share their glyphs. Prints the character (UTF-8) and exits 0, or exits 1
// when the cell shows none.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/state.h"
#include "gfx/text.h"
#include "platform/codepage.h"
#include "platform/shared/picture.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: window-sign WIDTH HEIGHT X Y MODE < rgb\n");
        return 2;
    }
    int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    int x = std::atoi(argv[3]), y = std::atoi(argv[4]), mode = std::atoi(argv[5]);
    if (mode < 1 || mode > 5 || w < 320 || h < 200 || w > 8192 || h > 8192 || x < 1 || y < 1 ||
        x + 9 > 320 || y + 9 > 200)
        return 2;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), stdin) != rgb.size()) return 2;
    // Where the window put the picture, by the window's own rule.
    PictureRect picture = picture_rect(w, h);
    int pw = picture.w, ph = picture.h, ox = picture.x, oy = picture.y;
    // The colour of a picture pixel: the window pixel at the middle of its stretched area.
    auto at = [&](int px, int py) {
        size_t wx = static_cast<size_t>(ox + (px * 2 + 1) * pw / 640);
        size_t wy = static_cast<size_t>(oy + (py * 2 + 1) * ph / 400);
        const uint8_t* p = &rgb[(wy * static_cast<size_t>(w) + wx) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    int sign = at(x - 1, y - 1);
    if (sign == 0) return 1;
    for (int i = -1; i <= 8; ++i)
        for (int j : {-1, 8})
            if (at(x + i, y + j) != sign || at(x + j, y + i) != sign) return 1;
    uint8_t mask[8] = {};
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b) {
            int p = at(x + b, y + r);
            if (p == 0)
                mask[r] |= static_cast<uint8_t>(0x80 >> b);
            else if (p != sign)
                return 1;
        }
    for (const char* c = charSets[mode - 1].data(); *c; ++c)
        if (std::memcmp(builtin_glyph(static_cast<uint8_t>(*c)), mask, 8) == 0) {
            char one[2] = {*c, 0}, out[8];
            cp866_to_utf8(one, out, sizeof out);
            std::printf("%s\n", out);
            return 0;
        }
    return 1;
}
