// SPDX-License-Identifier: GPL-3.0-or-later
// The kit reaching up into the game: must not compile.
#include "game/state.h"

int probe() {
    return gameMode;
}
