// SPDX-License-Identifier: GPL-3.0-or-later
// The screens around the game (title, mode menus, results, quit dialog) and the screen
// sequences they share.
#pragma once

#include <cstdint>

#include "gfx/display.h"

void show_title();
// Sets gameMode; entered with a black palette, returns faded to black.
void choose_mode();
// 1 when the player asks for another game, 0 when not.
int16_t show_results(int16_t caught);
// Returns only when the player declines or cancels; a yes ends the program with status 0.
void confirm_quit();

// Five frames of the panel composed over the title backdrop and presented: panel frame
// panelFrom + i * panelStep for i = 0..4, and, when figureStep is not 0, the figure's gesture
// frame figureFrom + i * figureStep.
void panel_sequence(int panelFrom, int panelStep, int figureFrom = 0, int figureStep = 0);
inline void panel_forward() {
    panel_sequence(0, 1);
}
inline void panel_backward() {
    panel_sequence(4, -1);
}
// The figure's gesture on the screen: frames 0..4 (80 ms each) then 4..0 (40 ms each).
void figure_gesture();
// Its second half alone: frames 4..0, 40 ms each.
void figure_gesture_back();
// Counts one pass of a waiting loop; past 50000 passes the idle animation plays once.
void idle_pass(uint16_t& counter);

// Texts and pictures of the menu-like screens are drawn straight onto the screen.
void say(const char* text, int16_t x, int16_t y, uint16_t colour);
