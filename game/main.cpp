// SPDX-License-Identifier: GPL-3.0-or-later
// The program driver: the title once, then games and their results for as long as the player
// asks for another.
#include "game/game.h"
#include "game/screens.h"
#include "game/state.h"

void ktotam_main() {
    show_title();
    int16_t replay = 0;
    do {
        int16_t caught = play_game(replay);
        replay = show_results(caught);
    } while (replay != 0);
    gfx_close();
}
