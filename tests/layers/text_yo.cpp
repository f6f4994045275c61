// SPDX-License-Identifier: GPL-3.0-or-later
// Ё and ё have no glyph in the font (it has code page 437 symbols there): a text with them must
// not compile.
#include "gfx/cp866.h"

const char* probe() {
    static constexpr auto text = cp866("ёж");
    return text;
}
