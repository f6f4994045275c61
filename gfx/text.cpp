// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap font and text.
#include "gfx/text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

int16_t fontWidth = 8;
int16_t fontHeight = 8;
const uint8_t* glyphData = nullptr; // the glyph of code c is at (c - firstCode) * fontHeight
int firstCode = 0;
int16_t lineGap = 0;

struct Pen {
    int x, y;
};

// For each glyph row byte, the mask of the eight pixels it inks (0xFF bytes in memory order,
// leftmost pixel first): a row of an 8-pixel-wide glyph is then drawn in one go.
constexpr auto GLYPH_ROW_MASKS = [] {
    std::array<std::array<uint8_t, 8>, 256> masks{};
    for (size_t bits = 0; bits < masks.size(); ++bits)
        for (size_t i = 0; i < 8; ++i) masks[bits][i] = (bits & (0x80u >> i)) ? 0xFF : 0;
    return masks;
}();

// An 8-pixel-wide glyph whose whole cell lies inside the surface.
void draw_whole_cell(const uint8_t* glyph, uint8_t ink, uint8_t background, uint8_t* cell) {
    if (background)
        for (int r = 0; r < fontHeight + lineGap; ++r)
            std::memset(cell + r * SCREEN_WIDTH, background, 8);
    const uint64_t inkWord = ink * 0x0101010101010101ull;
    for (int r = 0; r < fontHeight; ++r, cell += SCREEN_WIDTH) {
        if (!glyph[r]) continue;
        uint64_t mask, under;
        std::memcpy(&mask, GLYPH_ROW_MASKS[glyph[r]].data(), 8);
        std::memcpy(&under, cell, 8);
        under = (under & ~mask) | (inkWord & mask);
        std::memcpy(cell, &under, 8);
    }
}

// Draws one glyph at the pen and moves it one cell right. Pixels outside the surface are
// skipped, so a text that runs off an edge is cut there instead of spilling into memory.
void draw_glyph(uint8_t code, uint16_t colour, Pen& pen, Surface surface) {
    if (textCellObserver) textCellObserver(surface, pen.x, pen.y, code, colour);
    if (!glyphData || code < firstCode) {
        pen.x += fontWidth;
        return;
    }
    const uint8_t* glyph = glyphData + (code - firstCode) * fontHeight;
    auto ink = static_cast<uint8_t>(colour & 0xFF);
    if (fontWidth == 8 && pen.x >= 0 && pen.x + 8 <= SCREEN_WIDTH && pen.y >= 0 &&
        pen.y + fontHeight + std::max<int>(lineGap, 0) <= SCREEN_HEIGHT) {
        draw_whole_cell(glyph, ink, static_cast<uint8_t>(colour >> 8),
                        surface + pen.y * SCREEN_WIDTH + pen.x);
        pen.x += fontWidth;
        return;
    }
    auto plot = [&](int px, int py, uint8_t c) {
        if (px >= 0 && px < SCREEN_WIDTH && py >= 0 && py < SCREEN_HEIGHT)
            surface[py * SCREEN_WIDTH + px] = c;
    };
    if (uint8_t background = colour >> 8) {
        for (int r = 0; r < fontHeight + lineGap; ++r)
            for (int i = 0; i < fontWidth; ++i) plot(pen.x + i, pen.y + r, background);
    }
    for (int r = 0; r < fontHeight; ++r)
        for (int i = 0; i < fontWidth && i < 8; ++i)
            if (glyph[r] & (0x80 >> i)) plot(pen.x + i, pen.y + r, ink);
    pen.x += fontWidth;
}

} // namespace

TextCellObserver textCellObserver = nullptr;

void gfx_set_font(const uint8_t* font, int16_t gap) {
    fontWidth = font[0];
    fontHeight = font[1];
    firstCode = font[2];
    glyphData = font + 3;
    lineGap = gap;
}

void gfx_print_list(const char* text, int16_t x, int16_t y, Surface surface,
                    const uint16_t* colours, int count) {
    Pen pen{x, y}, lineStart{x, y};
    uint16_t colour = colours[0];
    for (const char* p = text; *p; ++p) {
        auto c = static_cast<uint8_t>(*p);
        if (c == 0x0D) {
            pen = lineStart;
        } else if (c == 0x0A) {
            lineStart.y += fontHeight + lineGap;
            pen = lineStart;
        } else if (c == '@' && p[1] == '@') {
            draw_glyph('@', colour, pen, surface);
            ++p;
        } else if (c == '@' && p[1] >= '0' && p[1] <= '9' && p[1] - '0' < count) {
            colour = colours[p[1] - '0'];
            ++p;
        } else {
            // Any other byte, an "@" without a colour it can name included, is drawn as it is.
            draw_glyph(c, colour, pen, surface);
        }
    }
}

void gfx_put_char_to(int16_t code, int16_t x, int16_t y, Surface surface, uint16_t colour) {
    Pen pen{x, y};
    draw_glyph(static_cast<uint8_t>(code & 0xFF), colour, pen, surface);
}

void gfx_put_char(int16_t code, int16_t x, int16_t y, uint16_t colour) {
    gfx_put_char_to(code, x, y, backBuffer, colour);
}
