// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time services reaching into a backend: must not compile.
#include "platform/headless/headless.h"

int probe() {
    return static_cast<int>(headless_now_us());
}
