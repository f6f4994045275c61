// read-sign: reads the character on the sign of the visitor waiting at the door from a
// screenshot of the real window, as a player reads it, for tests that play the installed game.
//
//   import -window ID -depth 8 rgb:- | read-sign WIDTH HEIGHT
//
// The screenshot is the window's WIDTH x HEIGHT pixels, 3 bytes each. The picture sits in it
// as the window backend places it (4:3, centred); each of its 320x200 pixels is sampled at its
// centre. Prints the character (a Latin lower-case letter, the alphabet the tests play) and
// exits 0, or exits 1 when no visitor waits with a readable sign.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/state.h"
#include "gfx/text.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 200, ASPECT_HEIGHT = 240;
// Where the game draws the character of a waiting visitor: the 8x8 cell on its sign.
constexpr int SIGN_X = 91, SIGN_Y = 144;
constexpr int LATIN_LOWER_MODE = 2;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool black() const { return r == 0 && g == 0 && b == 0; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: read-sign WIDTH HEIGHT < RGB\n");
        return 2;
    }
    int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    if (w < WIDTH || h < HEIGHT || w > 16384 || h > 16384) return 2;
    std::vector<uint8_t> shot(static_cast<size_t>(w) * h * 3);
    if (std::fread(shot.data(), 1, shot.size(), stdin) != shot.size()) return 2;

    // The picture's place: the largest whole multiple of 320x240 that fits, centred.
    int scale = std::min(w / WIDTH, h / ASPECT_HEIGHT);
    int pw = WIDTH * scale, ph = ASPECT_HEIGHT * scale;
    if (scale < 1) {
        pw = std::min(w, h * WIDTH / ASPECT_HEIGHT);
        ph = pw * ASPECT_HEIGHT / WIDTH;
    }
    int ox = (w - pw) / 2, oy = (h - ph) / 2;
    auto pixel = [&](int x, int y) {
        int sx = ox + static_cast<int>((x + 0.5) * pw / WIDTH);
        int sy = oy + static_cast<int>((y + 0.5) * ph / HEIGHT);
        const uint8_t* p = &shot[(static_cast<size_t>(sy) * w + sx) * 3];
        return Rgb{p[0], p[1], p[2]};
    };

    // The sign: a one-pixel border around the cell in one colour that is not the ink.
    Rgb sign = pixel(SIGN_X - 1, SIGN_Y - 1);
    if (sign.black()) return 1;
    for (int i = -1; i <= 8; ++i)
        for (int j : {-1, 8})
            if (!(pixel(SIGN_X + i, SIGN_Y + j) == sign) ||
                !(pixel(SIGN_X + j, SIGN_Y + i) == sign))
                return 1;
    uint8_t mask[8] = {};
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b) {
            Rgb p = pixel(SIGN_X + b, SIGN_Y + r);
            if (p.black())
                mask[r] |= static_cast<uint8_t>(0x80 >> b);
            else if (!(p == sign))
                return 1;
        }
    for (const char* c = charSets[LATIN_LOWER_MODE - 1].data(); *c; ++c)
        if (std::memcmp(builtinFont + 3 + static_cast<uint8_t>(*c) * 8, mask, 8) == 0) {
            std::printf("%c\n", *c);
            return 0;
        }
    return 1;
}
