// SPDX-License-Identifier: GPL-3.0-or-later
// A game file reaching up to the helpers, which the game's observer feeds: must not compile.
#include "hints/strip.h"

void probe() {
    StripState state;
    (void)state;
}
