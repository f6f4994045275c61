// SPDX-License-Identifier: GPL-3.0-or-later
// The typing game: one game from the mode menus to the fade-out, and its scripted sequences.
#pragma once

#include <cstdint>

#include "gfx/chunk.h"

// The state of the game being played; reset at the start of every game.
struct GameState {
    int16_t caught;        // icons in the top row
    uint8_t target;        // the character of the current visitor
    uint8_t lastKey;       // character of the last key read, 0 for none
    uint8_t visitorActive; // the visitor is neither let in nor taken
    int16_t visitorX;      // its y is always 150; the parade's position in the victory parade
    int16_t visitorPhase;
    int16_t runnerX;
    int16_t runnerY;
    int16_t runnerDir; // 1 walks left, -1 walks right
    int16_t runnerPhase;
    int16_t rowLength;
};
extern GameState game;

// The ink of a character in the answer balloon that is not the visitor's: 0, the ink of every
// character the game draws, unless the helpers show a wrong key in a colour of its own.
void set_wrong_answer_ink(uint8_t ink);

// One game: reads the game file on the first call (replay 0), runs the mode menus, plays,
// and returns the number of icons; the screen is faded to black on return.
int16_t play_game(int16_t replay);
// The game itself in the current gameMode, from the backdrop's fade-in to the fade-out.
int16_t run_game();
// The icon count times along the top row, 8 pixels apart.
void draw_score_row(const Sprite* icon, int16_t count);

// The sequences that stop the frame loop when something happens.
void door_sequence();
void reaction_sequence();
void capture_sequence();
void run_off();
void victory_parade();

// A phase runs 0, 1, 2, 3, 0, ...: returns the value to draw with and moves it on.
inline int16_t advance_phase(int16_t& phase) {
    int16_t used = phase;
    phase = used == 3 ? int16_t{0} : static_cast<int16_t>(used + 1);
    return used;
}
