// SPDX-License-Identifier: GPL-3.0-or-later
// The art kit of the asset tool: the palette, indexed images and the drawing
// helpers that the backdrops and the code-drawn sprites are made with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An indexed image; as a sprite, colour 0 is transparent and the hotspot is set when the game
// loads it (the centre, or the bottom-right corner for the title panel).
struct Image {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> px;

    Image() = default;
    Image(int width, int height, uint8_t fill = 0);
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    uint8_t get(int x, int y) const { return inside(x, y) ? px[y * w + x] : 0; }
    void put(int x, int y, uint8_t c) {
        if (inside(x, y)) px[y * w + x] = c;
    }

    void fill_rect(int x, int y, int rw, int rh, uint8_t c);
    void frame_rect(int x, int y, int rw, int rh, uint8_t c);
    void hline(int x0, int x1, int y, uint8_t c);
    void vline(int x, int y0, int y1, uint8_t c);
    void line(int x0, int y0, int x1, int y1, uint8_t c);
    // A thick stroke: every pixel within radius r of the segment (x0, y0) .. (x1, y1).
    void stroke(int x0, int y0, int x1, int y1, double r, uint8_t c);
    // Filled ellipse with centre (cx, cy) and radii rx, ry; a disc when they are equal.
    void fill_ellipse(int cx, int cy, int rx, int ry, uint8_t c);
    void ellipse(int cx, int cy, int rx, int ry, uint8_t c);
    // Filled polygon (even-odd rule) through the points x0, y0, x1, y1, ...
    void fill_polygon(const std::vector<int>& xy, uint8_t c);
    // Vertical blend from colour a (top) to colour b (bottom) with an ordered 4x4 dither.
    void dither_v(int x, int y, int rw, int rh, uint8_t a, uint8_t b);
    // Mixes colours a and b in the given share of b (0..16 of 16) with an ordered dither.
    void dither_fill(int x, int y, int rw, int rh, uint8_t a, uint8_t b, int share16);
    // Copies src with its top-left corner at (x, y); colour 0 of src is skipped when transparent.
    void blit(const Image& src, int x, int y, bool transparent = true);
    // Code page 866 text in the game's own font, each pixel scale x scale; returns the width.
    int text(const std::string& cp866, int x, int y, uint8_t c, int scale = 1);
    Image mirrored() const;
    // Draws a one-pixel outline of colour c around every non-zero pixel (outside it).
    void outline(uint8_t c);
};

// The threshold of the ordered 4x4 dither at (x, y), 0..15: a pixel takes the second of two
// colours where its share of 16 is greater.
int bayer4(int x, int y);
// Text width in pixels of a code page 866 string in the game's font.
int text_width(const std::string& cp866, int scale = 1);
// Converts UTF-8 (ASCII and Russian letters) to code page 866 bytes.
std::string to_cp866(const std::string& utf8);

// The palette index of a named colour of the palette files; the build stops on an unknown name.
uint8_t colour(const std::string& name);
// The 768 bytes of the palette, 6-bit components.
const std::vector<uint8_t>& art_palette();

// An item, made by code.
using ArtMaker = Image (*)();
struct ArtRegistration {
    ArtRegistration(const char* name, ArtMaker maker);
};
#define ART_ITEM(name)                                                                             \
    static Image art_make_##name();                                                                \
    static const ArtRegistration art_reg_##name(#name, art_make_##name);                           \
    static Image art_make_##name()

// Loads the palette files under the source folder; stops the build with a
// message naming the file and line on any error.
void art_load(const std::string& source_dir);
// The item of this name, made by its registered maker.
Image art(const std::string& name);
bool art_exists(const std::string& name);
[[noreturn]] void art_fail(const std::string& message);
