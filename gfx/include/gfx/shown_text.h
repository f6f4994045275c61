// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that stand on the display: the glyph cells drawn (as the text observer tells them)
// that are still there as drawn, read back as lines. What a screen reader says of a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/display.h"

class ShownText {
  public:
    // A glyph cell of the built-in font drawn at (x, y) of the screen or the back buffer in the
    // colour word's ink (gfx's TextCellObserver); a cell drawn later at the same place takes the
    // place of the one before. Cells without ink (spaces) are left out: they show nothing.
    void drawn(Surface surface, int x, int y, uint8_t code, uint16_t colour);
    // The lines of text that stand on display now, in UTF-8, top to bottom and each left to
    // right, joined by line feeds, cells of one row apart spaced by a space for each cell's
    // width between them (one at least); "" for none. A cell stands while every ink pixel of its
    // glyph is in its ink and some other pixel of its cell is not; one that does not is kept
    // (a text composed on the back buffer stands once it is shown).
    std::string lines(const uint8_t* display);

  private:
    struct Cell {
        int16_t x, y;
        uint8_t code, ink;
    };
    std::vector<Cell> cells;
};
