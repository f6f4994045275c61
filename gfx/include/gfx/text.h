// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap font and text: glyphs, strings with colour escapes, line feeds and background
// cells, all in code page 866.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "gfx/cp866.h"
#include "gfx/display.h"

// A Font record: width, height, first code, then height bytes per glyph (bit 7 leftmost).
constexpr size_t BUILTIN_FONT_BYTES = 3 + 256 * 8;
extern const std::array<uint8_t, BUILTIN_FONT_BYTES> builtinFontRecord;
inline const uint8_t* const builtinFont = builtinFontRecord.data();
// The eight rows of the built-in font's glyph for a code page 866 code, bit 7 leftmost.
inline const uint8_t* builtin_glyph(uint8_t code) {
    return builtinFont + 3 + code * 8;
}

void gfx_set_font(const uint8_t* font, int16_t lineGap);

// Colour words: low byte the ink, high byte a background that fills the whole cell (0: none).
// In a text, "@" and a digit d switch to colour d of those passed, "@@" draws one "@", a
// carriage return goes back to the line start, a line feed down one line. An "@" escape that
// names no colour passed, or is followed by any other byte, is drawn as an "@" and the byte
// after it is taken as an ordinary character; an "@" at the very end is drawn as an "@".
// Cells are clipped to the surface pixel by pixel.
void gfx_print_list(const char* text, int16_t x, int16_t y, Surface surface,
                    const uint16_t* colours, int count);
template <class... C>
void gfx_print_to(const char* text, int16_t x, int16_t y, Surface surface, C... colours) {
    static_assert(sizeof...(C) > 0, "a text needs at least one colour");
    const uint16_t list[] = {static_cast<uint16_t>(colours)...};
    gfx_print_list(text, x, y, surface, list, sizeof...(C));
}
template <class... C> void gfx_print(const char* text, int16_t x, int16_t y, C... colours) {
    gfx_print_to(text, x, y, backBuffer, colours...);
}
void gfx_put_char_to(int16_t code, int16_t x, int16_t y, Surface surface, uint16_t colour);
void gfx_put_char(int16_t code, int16_t x, int16_t y, uint16_t colour);

// Told of every glyph cell just before it is drawn: the surface, the cell's top-left corner,
// the code and the colour word; so a test can see what lies under each text. Null, as the
// program leaves it, costs one test per glyph.
using TextCellObserver = void (*)(Surface surface, int x, int y, uint8_t code, uint16_t colour);
extern TextCellObserver textCellObserver;
