// SPDX-License-Identifier: GPL-3.0-or-later
// The replay tool's bot: it reads the display as a player would and types the character of
// each visitor that waits at the door.
#pragma once

#include <cstdint>

// Starts typing, ms milliseconds after a waiting visitor's character is first seen.
void bot_on(uint16_t delay_ms);
void bot_off();
// The bot looks at the display this often.
constexpr uint64_t BOT_LOOK_EVERY_US = 5000;
// Looks at the display when BOT_LOOK_EVERY_US have passed since it last did; called whenever
// the virtual clock moves.
void bot_observe();
// Looks at the display now: for an observer the clock calls every BOT_LOOK_EVERY_US.
void bot_look();
// The character shown in the 8x8 cell at (x, y) in black ink on a plain sign, or -1 when the
// cell shows none; the alphabet the menus chose breaks ties between look-alike letters.
int bot_read_sign(int x, int y);
// Resets what the bot has seen (the menus' alphabet, the visitor at the door).
void bot_reset();
