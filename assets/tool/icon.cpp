// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon.
#include "assets/tool/icon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/tool/art.h"
#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

// The icon is drawn at this size, one pixel of the game's art to one pixel of the icon.
constexpr int DRAWN = 64;
// Where the game draws a waiting visitor's character: 3 pixels left of the sprite's centre and
// 6 above it (the sign the visitor holds).
constexpr int SIGN_DX = -3, SIGN_DY = -6;

// Makes the program's icon as RGBA bytes at a requested size, and as C++ source text. icon_rgba
// first asks small_icon for a pixel map of exactly that size. Without one, drawn_icon composes the
// large picture on a Canvas from the game's sprites, and the result is either repeated pixel by
// pixel or averaged by resampled. Colours are looked up in the palette and widened to 8 bits along
// the way, so the palette must be loaded before an icon is asked for.
struct Canvas {
    std::vector<uint8_t> rgba = std::vector<uint8_t>(DRAWN * DRAWN * 4, 0);

    // Sets an opaque pixel and drops one that falls off the canvas. Index 0 is painted like any
    // other colour here: skipping it is left to sprite, and character depends on that to draw its
    // ink.
    void put(int x, int y, uint8_t index) {
        if (x < 0 || y < 0 || x >= DRAWN || y >= DRAWN) return;
        const uint8_t* c = art_palette().data() + 3 * index;
        uint8_t* p = &rgba[(y * DRAWN + x) * 4];
        for (int k = 0; k < 3; ++k) p[k] = platform_dac_to_8bit(c[k]);
        p[3] = 255;
    }
    // A sprite with its top-left corner at (x, y); colour 0 is transparent.
    void sprite(const Image& img, int x, int y) {
        for (int j = 0; j < img.h; ++j)
            for (int i = 0; i < img.w; ++i)
                if (uint8_t c = img.get(i, j)) put(x + i, y + j, c);
    }
    // A character of the game's font in colour 0, the ink of every sign.
    void character(uint8_t code, int x, int y) {
        // The character is drawn on a scratch image in colour 1, because ink of colour 0 could not
        // be told from the image's empty pixels. The marked pixels are then put on the canvas in
        // colour 0.
        Image ink(8, 8);
        ink.text(std::string(1, static_cast<char>(code)), 0, 0, 1);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                if (ink.get(i, j)) put(x + i, y + j, 0);
    }
};

// Later figures overwrite earlier ones, so the order is door, visitor, letter: the letter has to
// land on the sign that the visitor's sprite brings.
std::vector<uint8_t> drawn_icon() {
    Canvas canvas;
    Image door = art("doorFrames0");
    Image visitor = art("visitorWaitFrames0");
    // The door at the left, the visitor in front of its right side, standing on its step;
    // the pair centred.
    int doorY = (DRAWN - door.h) / 2;
    canvas.sprite(door, 4, doorY);
    // The visitor keeps the same 4 pixel margin on the right as the door on the left, and their
    // bottom edges line up. With a door 50 high and a visitor 30 x 40, doorY is 7, vx is 64 - 4 -
    // 30 = 30 and vy is 7 + 50 - 40 = 17, so both end at row 57.
    int vx = DRAWN - 4 - visitor.w, vy = doorY + door.h - visitor.h;
    canvas.sprite(visitor, vx, vy);
    // The offsets count from the middle of the visitor's sprite to the top-left corner of the 8 x
    // 8 character. For a 30 x 40 visitor at (30, 17) that corner is (30 + 15 - 3, 17 + 20 - 6) =
    // (42, 31).
    canvas.character(static_cast<uint8_t>(cp866_from_unicode(U'А')), vx + visitor.w / 2 + SIGN_DX,
                     vy + visitor.h / 2 + SIGN_DY);
    return canvas.rgba;
}

// The small sizes are drawn pixel by pixel of their own, since a reduction of the large icon
// blurs the letter into a blob: the guest alone, holding up its sign with the letter as large
// as the size allows.
//   o outline   w the sign   g its shaded rim   a the letter   s S l the spines, dark to light
//   f the face and paws      k the feet         . transparent
struct SmallIcon {
    int size;
    std::vector<const char*> rows;
};

// The maps are built on the first call and kept, so the returned reference stays good. A map needs
// as many rows as its size, each that many characters long, using only letters known to
// small_icon_colour; small_icon checks this when the size is asked for, not before.
const std::vector<SmallIcon>& small_icons() {
    static const std::vector<SmallIcon> icons = {
        {16,
         {
             "oooooooooo......", //
             "owwwawwwgo......", //
             "owwawawwgo.o.o..", //
             "owawwwawgooso.o.", //
             "owaaaaawgoslsoso", //
             "owawwwawgosSslso", //
             "owawwwawgoSlSSSo", //
             "oggggggggoSSSlSo", //
             "ooooooooooSSSSSo", //
             "....offfSSSSlSSo", //
             "..ooffoSSSSSSSSo", //
             "offffffSSSlSSSSo", //
             ".ooffffSSSSSSSo.", //
             "...offfSSSSSSo..", //
             "....oooSSSSSoo..", //
             ".....okkooookko.", //
         }},
        {22,
         {
             "ooooooooooooo.........", //
             "owwwwwwwwwwgo.........", //
             "owwwwaawwwwgo.........", //
             "owwwaaaawwwgo.........", //
             "owwaawwaawwgo..o.o....", //
             "owwaawwaawwgo.oso.o...", //
             "owwaaaaaawwgooslsoso..", //
             "owwaawwaawwgosSslsoso.", //
             "owwaawwaawwgoSlSSsSso.", //
             "owwwwwwwwwwgoSSSlSSSo.", //
             "ogggggggggggoSSSSSSlso", //
             "oooooooooooooSSlSSSSSo", //
             ".....ooffffSSSSSSSlSSo", //
             "...ooffoffSSSSlSSSSSSo", //
             "..offffffffSSSSSSSlSSo", //
             "offfffffffSSSSlSSSSSSo", //
             ".ooofffffffSSSSSSSSSo.", //
             "....offfffSSSSSSlSSo..", //
             ".....oofffSSSSSSSSo...", //
             ".......oooSSSSSSSoo...", //
             "........okkooooookko..", //
             ".......okkko....okkko.", //
         }},
        {24,
         {
             "oooooooooooooo..........", //
             "owwwwwwwwwwwgo..........", //
             "owwwwwaawwwwgo..........", //
             "owwwwaaaawwwgo..........", //
             "owwwaawwaawwgo...o.o....", //
             "owwwaawwaawwgo..oso.o...", //
             "owwwaaaaaawwgo.oslsoso..", //
             "owwwaawwaawwgoosSslsoso.", //
             "owwwaawwaawwgoSlSSsSSso.", //
             "owwwaawwaawwgoSSSSlSSSo.", //
             "owwwwwwwwwwwgoSSlSSSSlso", //
             "ogggggggggggggSSSSSSSSSo", //
             "ooooooooooooooSSSlSSSSSo", //
             "......ooffffSSSSSSSSlSSo", //
             "....ooffoffSSSSSlSSSSSSo", //
             "...offffffffSSSSSSSSlSSo", //
             ".offffffffffSSSSlSSSSSSo", //
             "offffffffffSSSSSSSSSSlSo", //
             ".oooffffffffSSSSSSSSSSo.", //
             "....offffffSSSSSSlSSSo..", //
             ".....ooffffSSSSSSSSSo...", //
             ".......ooooSSSSSSSSoo...", //
             ".........okkoooooookko..", //
             "........okkko.....okkko.", //
         }},
        {32,
         {
             "oooooooooooooooooo..............", //
             "owwwwwwwwwwwwwwwgo..............", //
             "owwwwwwwaaawwwwwgo..............", //
             "owwwwwwaaaaawwwwgo..............", //
             "owwwwwaaawaaawwwgo..............", //
             "owwwwwaawwwaawwwgo....o.o.......", //
             "owwwwaaawwwaaawwgo...oso.o.o....", //
             "owwwwaawwwwwaawwgo..osslsoso....", //
             "owwwwaaaaaaaaawwgo.osSslsosso...", //
             "owwwwaaaaaaaaawwgooSSSlSSsSsoo..", //
             "owwwwaawwwwwaawwgoSSlSSSSSlSsso.", //
             "owwwwaawwwwwaawwgoSSSSSlSSSSSso.", //
             "owwwwaawwwwwaawwgoSSSSSSSSlSSSso", //
             "owwwwwwwwwwwwwwwgoSlSSSSSSSSSlso", //
             "oggggggggggggggggoSSSSlSSSSSSSSo", //
             "oooooooooooooooooSSSSSSSSlSSSSSo", //
             "........ooffffffSSSSSSSSSSSSlSSo", //
             "......oofffffffSSSSSlSSSSSSSSSSo", //
             ".....offffooffSSSSSSSSSSSlSSSSSo", //
             "....offfffofffffSSSSlSSSSSSSSSSo", //
             "..oofffffffffffSSSSSSSSSSSSlSSSo", //
             ".offffffffffffSSSSSlSSSSSSSSSSso", //
             "offffffffffffSSSSSSSSSSSSSlSSSso", //
             ".ooofffffffffSSSSSSSSSSSSSSSSso.", //
             "....offfffffSSSSSSSlSSSSSSSSso..", //
             ".....offfffSSSSSSSSSSSSSSSSSo...", //
             "......ooooSSSSSSSSSSSSlSSSSo....", //
             ".........oSSSSSSSSSSSSSSSSo.....", //
             ".........ooSSSSSSSSSSSSSoo......", //
             "..........okkoooooooookko.......", //
             ".........okkkko......okkkko.....", //
             ".........oooooo......oooooo.....", //
         }},
    };
    return icons;
}

// Gives the palette name for a letter of the maps, or null for a pixel to leave transparent. A
// mistyped letter stops the build instead of leaving a hole in the icon.
const char* small_icon_colour(char c) {
    switch (c) {
    case 'o':
        return "grey0";
    case 'w':
        return "g_sign";
    case 'g':
        return "g_signedge";
    case 'a':
        return "black";
    case 's':
        return "g_spine1";
    case 'S':
        return "g_spine2";
    case 'l':
        return "g_spine4";
    case 'f':
        return "skin6";
    case 'k':
        return "skin3";
    case '.':
        return nullptr;
    default:
        art_fail(std::string("icon pixel map: unknown pixel '") + c + "'");
    }
}

// The drawn icon of this size, or an empty vector when the size has none of its own.
std::vector<uint8_t> small_icon(int size) {
    for (const SmallIcon& icon : small_icons()) {
        if (icon.size != size) continue;
        // The loops below index rows by y and characters by x up to size, so both counts are
        // checked before they are used.
        if (icon.rows.size() != static_cast<size_t>(size))
            art_fail("icon pixel map " + std::to_string(size) + ": wrong number of rows");
        // Starting from zeros makes every pixel transparent, so a '.' in the map can simply be
        // skipped.
        std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 0);
        for (int y = 0; y < size; ++y) {
            if (std::strlen(icon.rows[y]) != static_cast<size_t>(size))
                art_fail("icon pixel map " + std::to_string(size) + ": row " + std::to_string(y) +
                         " is not " + std::to_string(size) + " wide");
            for (int x = 0; x < size; ++x) {
                const char* name = small_icon_colour(icon.rows[y][x]);
                if (!name) continue;
                // A palette entry takes three bytes, so colour 10 starts at byte 30.
                const uint8_t* c = art_palette().data() + 3 * colour(name);
                uint8_t* p = &out[(static_cast<size_t>(y) * size + x) * 4];
                for (int k = 0; k < 3; ++k) p[k] = platform_dac_to_8bit(c[k]);
                p[3] = 255;
            }
        }
        return out;
    }
    // The empty result tells icon_rgba to fall back to the large drawing. Only an exact size
    // matches: 20 does not borrow the map for 22.
    return {};
}

// Box-filter resampling: each output pixel averages the drawn pixels it covers, by area and
// weighted by their alpha, so the transparent surround does not darken the edges.
std::vector<uint8_t> resampled(const std::vector<uint8_t>& src, int size) {
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
    // The width of an output pixel measured in drawn pixels: 64 / 48 = 1.333 for a 48 pixel icon,
    // and below 1 when the icon is larger than the drawing.
    double scale = double(DRAWN) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            // Adding just under 1 rounds the end up, yet leaves a whole number alone: 2.667 gives
            // 3, while 2.0 stays 2 and brings in no extra row. The cap at DRAWN keeps rounding at
            // the last edge from reading past the drawing.
            for (int sy = int(y0); sy < std::min(DRAWN, int(y1 + 0.999999)); ++sy)
                for (int sx = int(x0); sx < std::min(DRAWN, int(x1 + 0.999999)); ++sx) {
                    // The overlap of the two pixels along x. At size 48, output pixel 1 spans
                    // 1.333 to 2.667, so it takes 0.667 of drawn pixel 1 and 0.667 of drawn pixel
                    // 2.
                    double wx = std::min(x1, sx + 1.0) - std::max(x0, double(sx));
                    double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
                    // An overlap that comes out negative counts as none.
                    double w = std::max(0.0, wx) * std::max(0.0, wy);
                    const uint8_t* p = &src[(sy * DRAWN + sx) * 4];
                    double a = p[3] / 255.0;
                    for (int k = 0; k < 3; ++k) sum[k] += p[k] * a * w;
                    sum[3] += a * w;
                    area += w;
                }
            uint8_t* o = &out[(static_cast<size_t>(y) * size + x) * 4];
            // The colour is divided by the summed alpha, not by the area. An output pixel half
            // over solid red and half over nothing stays full red, and its alpha becomes 0.5 * 255
            // + 0.5 = 128. Where nothing was covered the sum is zero, so the colour is set to 0
            // without dividing.
            for (int k = 0; k < 3; ++k)
                o[k] = sum[3] > 0
                           ? static_cast<uint8_t>(std::clamp(sum[k] / sum[3] + 0.5, 0.0, 255.0))
                           : 0;
            o[3] = static_cast<uint8_t>(std::clamp(sum[3] / area * 255.0 + 0.5, 0.0, 255.0));
        }
    return out;
}

} // namespace

std::vector<uint8_t> icon_rgba(int size) {
    std::vector<uint8_t> own = small_icon(size);
    // A pixel map wins over the large drawing, which is then not composed at all.
    if (!own.empty()) return own;
    std::vector<uint8_t> drawn = drawn_icon();
    // Sizes such as 48 and 96 are averaged; 64, 128 and 256 go on to the plain repetition below.
    if (size < DRAWN || size % DRAWN != 0) return resampled(drawn, size);
    int k = size / DRAWN;
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
    // Integer division picks the source pixel: at size 128 k is 2, so output columns 4 and 5 both
    // copy drawn column 2, with its alpha.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            std::copy_n(&drawn[((y / k) * DRAWN + x / k) * 4], 4,
                        &out[(static_cast<size_t>(y) * size + x) * 4]);
    return out;
}

std::string icon_source(const std::vector<uint8_t>& rgba, int size) {
    char line[256];
    // The generated constants are marked extern because a const at namespace scope is otherwise
    // private to its own source file in C++, and other files could not link to it.
    std::snprintf(line, sizeof line,
                  "// Made by ktotam-assets from the game's art: the window icon, %dx%d RGBA.\n"
                  "extern const int windowIconSize = %d;\n"
                  "extern const unsigned char windowIconRgba[] = {",
                  size, size, size);
    std::string s = line;
    for (size_t i = 0; i < rgba.size(); ++i) {
        // A new line starts before every sixteenth value, so a line holds four pixels. The comma
        // after the last value is allowed in an initialiser.
        std::snprintf(line, sizeof line, "%s %d,", i % 16 == 0 ? "\n   " : "", rgba[i]);
        s += line;
    }
    s += "\n};\n";
    return s;
}
