// SPDX-License-Identifier: GPL-3.0-or-later
// The screen sequences shared by the title, the menus and the results screen.
#include "game/screens.h"

#include "game/catalogue.h"
#include "game/scene.h"
#include "gfx/draw.h"
#include "gfx/text.h"
#include "sys/services.h"

namespace {

constexpr int16_t FIGURE_X = 236, FIGURE_Y = 89;
// Retraces each frame of the panel sequence stays on the screen.
constexpr int PANEL_RETRACES = 5;

void figure(const Sprite* frame, uint16_t ms) {
    gfx_draw_to(FIGURE_X, FIGURE_Y, frame, screen, 0);
    sys_delay(ms);
}

} // namespace

void panel_sequence(int panelFrom, int panelStep, int figureFrom, int figureStep) {
    for (int i = 0; i < 5; ++i) {
        gfx_restore(titleBackdrop);
        gfx_draw(PANEL_X, PANEL_Y, panelFrames[panelFrom + i * panelStep], 0);
        if (figureStep != 0)
            gfx_draw(FIGURE_X, FIGURE_Y, gestureFrames[figureFrom + i * figureStep], 0);
        gfx_present();
        // On a machine that composes a frame in no time the five frames would pass unseen:
        // five retraces each (about 70 ms, a third of a second for the whole) let the cat be
        // watched as it wakes or lies down again and the lantern as it lights or goes out.
        for (int r = 0; r < PANEL_RETRACES; ++r) gfx_wait_retrace();
    }
}

void figure_gesture() {
    for (int i = 0; i <= 4; ++i) figure(gestureFrames[i], 80);
    figure_gesture_back();
}

void figure_gesture_back() {
    for (int i = 4; i >= 0; --i) figure(gestureFrames[i], 40);
}

void idle_pass(uint16_t& counter) {
    if (counter > 50000) {
        for (int i = 0; i <= 5; ++i) figure(idleFrames[i], 50);
        for (int i = 5; i >= 0; --i) figure(idleFrames[i], 10);
        counter = 0;
    } else {
        ++counter;
    }
}

void say(const char* text, int16_t x, int16_t y, uint16_t colour) {
    gfx_print_to(text, x, y, screen, colour);
}
