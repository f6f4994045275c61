// SPDX-License-Identifier: GPL-3.0-or-later
// A game file reaching past the kit to the platform: must not compile.
#include "platform/platform.h"

int probe() {
    return PLATFORM_WIDTH;
}
