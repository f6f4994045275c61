// SPDX-License-Identifier: GPL-3.0-or-later
// A program's main may read the command line's record and wire the journal to the game.
#include "app/journal_wiring.h"
#include "app/options.h"

std::string probe() {
    Options options;
    return options.practice ? journal_place() : options.script;
}
