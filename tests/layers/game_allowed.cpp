// SPDX-License-Identifier: GPL-3.0-or-later
// A game file may use the graphics kit and the run-time services.
#include "gfx/text.h"
#include "sys/services.h"

int probe() {
    return SCREEN_WIDTH + static_cast<int>(sys_ticks());
}
