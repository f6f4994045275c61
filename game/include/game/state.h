// SPDX-License-Identifier: GPL-3.0-or-later
// The global game state the screens hand to one another, and the character rows.
#pragma once

#include <array>
#include <cstdint>

extern uint16_t gameMode;     // 1..5, set by the mode menus before every game
extern int16_t missCount;     // visitors taken by the runner in the game just played
extern int16_t wrongKeyCount; // frames that ended with a wrong last key
extern int32_t lastFrameTick; // tick at which the last game frame was released

// Five rows of 65 bytes, one per gameMode: the characters to practise, then zero bytes.
extern const std::array<char, 65> charSets[5];
// The number of characters in the row of a gameMode (1..5).
int16_t char_set_length(uint16_t mode);

// Waits until 3 ticks have passed since the last frame, then notes the tick.
void pace_frame();

// The program from the title to the end; returns after a declined play-again question.
void ktotam_main();
