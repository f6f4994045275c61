// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services reaching up into the kit: must not compile.
#include "gfx/display.h"

int probe() {
    return SCREEN_WIDTH;
}
