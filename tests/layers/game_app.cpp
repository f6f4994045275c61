// SPDX-License-Identifier: GPL-3.0-or-later
// A game file reading the command line's record, which only the programs' mains hand out:
// must not compile.
#include "app/options.h"

bool probe() {
    return Options{}.practice;
}
