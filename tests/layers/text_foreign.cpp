// SPDX-License-Identifier: GPL-3.0-or-later
// A text holds ASCII and Russian letters only: one with a letter of another alphabet, which
// code page 866 cannot hold, must not compile.
#include "gfx/cp866.h"

const char* probe() {
    static constexpr auto text = cp866("café");
    return text;
}
