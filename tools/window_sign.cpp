// SPDX-License-Identifier: GPL-3.0-or-later
// window-sign: reads the character in a cell of a screenshot of the game's window, black ink
// on a plain sign, as a player reads the visitor's sign; for the scripts that play the real
// window for docs/. The screenshot comes as raw RGB on standard input, the 320x200 picture
// laid out in it as the window lays it out (4:3, centred).
//
//   window-sign WIDTH HEIGHT X Y MODE < rgb
//
// MODE (1 to 5) is the game mode whose characters the cell may show: look-alike letters of
// the two alphabets share their glyphs. Prints the character (UTF-8) and exits 0, or exits 1
// when the cell shows none.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/codepage.h"
#include "platform/shared/layout.h"
#include "tools/screen_reading.h"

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
    PictureRect picture = picture_rect(w, h);
    int pw = picture.w, ph = picture.h, ox = picture.x, oy = picture.y;
    // The colour of a picture pixel: the window pixel at the middle of its stretched area.
    auto at = [&](int px, int py) {
        int wx = ox + (px * 2 + 1) * pw / 640;
        int wy = oy + (py * 2 + 1) * ph / 400;
        const uint8_t* p =
            &rgb[(static_cast<size_t>(wy) * static_cast<size_t>(w) + static_cast<size_t>(wx)) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    uint8_t mask[8];
    if (!sign_mask(at, x, y, mask)) return 1;
    if (int c = sign_character(mask, mode); c >= 0) {
        char one[2] = {static_cast<char>(c), 0}, out[8];
        cp866_to_utf8(one, out, sizeof out);
        std::printf("%s\n", out);
        return 0;
    }
    return 1;
}
