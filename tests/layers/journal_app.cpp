// SPDX-License-Identifier: GPL-3.0-or-later
// The journal reaching up to the programs' mains, which wire it to the game: must not compile.
#include "app/journal_wiring.h"

std::string probe() {
    return journal_place();
}
