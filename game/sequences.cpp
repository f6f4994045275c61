// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted sequences of the game: the door, the runner's reaction, the capture with its
// extra, the run-off and the victory parade.
#include "game/catalogue.h"
#include "game/game.h"
#include "game/scene.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/text.h"
#include "sys/services.h"

namespace {

// Plays the scripted sequences as blocking loops that return once their last picture has been
// shown. Frames are composed on the back buffer from a freshly restored backdrop and then brought
// to the screen, usually timed by pace_frame; flash draws on the screen itself, so its pictures
// last until the next composed frame covers them. The sequences work directly on the shared game
// state, and the positions and phases they move there stay changed afterwards.
void icon_row() {
    draw_score_row(scoreIcon, game.caught);
}

// The usual close of a composed frame.
void frame_end() {
    // Waiting before presenting absorbs the uneven time spent composing.
    pace_frame();
    gfx_present();
    sys_delay(50);
}

// A Sprite drawn straight onto the screen, then a pause.
void flash(const Sprite* sprite, int16_t x, int16_t y, uint16_t ms) {
    gfx_draw_to(x, y, sprite, screen, 0);
    sys_delay(ms);
}

void runner_frame(const Sprite* sprite) {
    gfx_restore(gameBackdrop);
    gfx_draw(game.runnerX, game.runnerY, sprite, 0);
    icon_row();
    frame_end();
}

void reaction_frame(int k) {
    gfx_restore(gameBackdrop);
    gfx_draw(game.runnerX, game.runnerY, reactionFrames[k], 0);
    icon_row();
    gfx_draw(FOREGROUND_X, FOREGROUND_Y, foregroundRight, 0);
    frame_end();
}

// The overlay is tied to the runner: with the runner at (200, 120) it is drawn at (191, 107). Each
// round shows four pictures and holds the last for lastMs, so (2, 50, 90) pauses for 2 * (3 * 50 +
// 90) = 480 ms.
void reaction_flashes(int times, uint16_t ms, uint16_t lastMs) {
    auto x = static_cast<int16_t>(game.runnerX - 9), y = static_cast<int16_t>(game.runnerY - 13);
    for (int t = 0; t < times; ++t)
        for (int i = 0; i < 4; ++i) flash(reactionOverlay[i], x, y, i == 3 ? lastMs : ms);
}

// Runs up to frame 5, holds it, flashes the overlays over it and runs back. The first runner_frame
// of the way back also wipes the overlay from the screen.
void capture_extra() {
    for (int k = 0; k <= 5; ++k) runner_frame(captureExtraFrames[k]);
    for (int k = 0; k < 3; ++k) runner_frame(captureExtraFrames[5]);
    flash(captureExtraOverlay[0], CAPTURE_OVERLAY_X, CAPTURE_OVERLAY_Y, 100);
    flash(captureExtraOverlay[1], CAPTURE_OVERLAY_X, CAPTURE_OVERLAY_Y, 100);
    flash(captureExtraOverlay[0], CAPTURE_OVERLAY_X, CAPTURE_OVERLAY_Y, 100);
    for (int k = 5; k >= 0; --k) runner_frame(captureExtraFrames[k]);
}

// The twelve marchers in two rows, each with a pose and a bob of its own in every frame.
void crowd() {
    // Pairs trail to the left, 20 pixels apart: with visitorX at 200 the upper row stands at 190,
    // 170 .. 90 and the lower at 200, 180 .. 100. The upper marcher of a pair is drawn first, so
    // the lower one overlaps it.
    int16_t x = game.visitorX;
    for (int i = 0; i < 6; ++i) {
        int a = sys_rand() % 4, b = sys_rand() % 4;
        gfx_draw(static_cast<int16_t>(x - 20 * i - 10), static_cast<int16_t>(133 + b),
                 paradeFrames[a], 0);
        int c = sys_rand() % 4, d = sys_rand() % 4;
        gfx_draw(static_cast<int16_t>(x - 20 * i), static_cast<int16_t>(137 + d), paradeFrames[c],
                 0);
    }
}

void parade_reaction_frame(int k) {
    gfx_restore(gameBackdrop);
    gfx_draw(game.runnerX, game.runnerY, reactionFrames[k], 0);
    icon_row();
    crowd();
    gfx_draw(FOREGROUND_X, FOREGROUND_Y, foregroundRight, 0);
    gfx_draw(FOREGROUND_LEFT_X, FOREGROUND_LEFT_Y, foregroundLeft, 0);
    game.visitorX += 6;
    pace_frame();
    gfx_copy_rect(0, 70, 319, 160, backBuffer, screen);
}

// The crowd keeps marching meanwhile: four frames of 6 pixels move visitorX on by 24.
void parade_reaction() {
    for (int k = 0; k < 3; ++k) parade_reaction_frame(k);
    reaction_flashes(3, 40, 70);
    parade_reaction_frame(2);
    game.runnerPhase = 0;
}

} // namespace

void door_sequence() {
    GameState& g = game;
    gfx_restore(gameBackdrop);
    gfx_draw(g.runnerX, g.runnerY, runnerFrames[g.runnerPhase], g.runnerDir == 1 ? 0 : GFX_MIRROR);
    gfx_draw(FOREGROUND_X, FOREGROUND_Y, foregroundRight, 0);
    icon_row();
    gfx_present();
    // Balloon and answer are drawn after presenting, straight onto the screen, so they stay
    // visible during the door flashes without entering the back buffer.
    gfx_draw_to(ANSWER_BALLOON_X, ANSWER_BALLOON_Y, answerBalloon, screen, 0);
    gfx_put_char_to(g.lastKey, ANSWER_X, ANSWER_Y, screen, 0);
    flash(doorFrames[2], DOOR_FRAMES_X, DOOR_FRAMES_Y, 50);
    flash(doorFrames[3], DOOR_FRAMES_X, DOOR_FRAMES_Y, 50);
    flash(doorFrames[1], DOOR_FRAMES_X, DOOR_FRAMES_Y, 80);
    flash(doorFrames[0], DOOR_FRAMES_X, DOOR_FRAMES_Y, 80);
}

void reaction_sequence() {
    for (int k = 0; k < 3; ++k) reaction_frame(k);
    reaction_flashes(2, 50, 90);
    // Presented again to clear the flashed overlay from the screen.
    reaction_frame(2);
}

// Frames 0..2 show the visitor standing, frame 3 shows it lifted together with its sign, and from
// frame 4 on no separate visitor is drawn.
void capture_sequence() {
    GameState& g = game;
    gfx_restore(gameBackdrop);
    gfx_draw(g.runnerX, g.runnerY, captureFrames[0], 0);
    gfx_draw(TAKEN_VISITOR_X, VISITOR_Y, visitorWaitFrames[sys_rand() % 6], 0);
    gfx_put_char(g.target, WAITING_SIGN_X, WAITING_SIGN_Y, 0);
    gfx_draw(FOREGROUND_X, FOREGROUND_Y, foregroundRight, 0);
    icon_row();
    frame_end();
    for (int k = 1; k <= 3; ++k) {
        gfx_restore(gameBackdrop);
        if (k < 3) {
            // runnerPhase also picks the visitor's pose here; it does not change in this loop, so
            // the pose holds through all three frames.
            gfx_draw(TAKEN_VISITOR_X, VISITOR_Y, visitorWaitFrames[g.runnerPhase], 0);
            gfx_put_char(g.target, WAITING_SIGN_X, WAITING_SIGN_Y, 0);
        } else {
            gfx_draw(LIFTED_VISITOR_X, LIFTED_VISITOR_Y, visitorWaitFrames[g.runnerPhase], 0);
            gfx_put_char(g.target, LIFTED_SIGN_X, LIFTED_SIGN_Y, 0);
        }
        gfx_draw(g.runnerX, g.runnerY, captureFrames[k], 0);
        gfx_draw(FOREGROUND_X, FOREGROUND_Y, foregroundRight, 0);
        icon_row();
        frame_end();
    }
    for (int k = 4; k <= 9; ++k) runner_frame(captureFrames[k]);
    // About one capture in three gets the extra.
    if (sys_rand() % 3 == 2) capture_extra();
}

// Leaves the runner beyond the left edge. From x = 200 it takes 39 frames, ending at 200 - 39 * 6
// = -34 and 39 pixels higher.
void run_off() {
    GameState& g = game;
    while (g.runnerX > -30) {
        gfx_restore(gameBackdrop);
        g.runnerY -= 1;
        g.runnerX -= 6;
        gfx_draw(g.runnerX, g.runnerY, runnerFrames[advance_phase(g.runnerPhase)], 0);
        gfx_draw(FOREGROUND_LEFT_X, FOREGROUND_LEFT_Y, foregroundLeft, 0);
        icon_row();
        pace_frame();
        gfx_present();
    }
}

void victory_parade() {
    GameState& g = game;
    g.visitorX = 92;
    while (g.visitorX < 500) {
        gfx_restore(gameBackdrop);
        icon_row();
        // Runner and crowd close in by 12 pixels a frame: a gap of 90 becomes 84 by the runner's
        // step, 78 by the crowd's, and 72 by the runner's next one.
        if (g.runnerX - g.visitorX > 72) {
            g.runnerX -= 6;
            gfx_draw(g.runnerX, g.runnerY, runnerFrames[g.runnerPhase], 0);
        }
        // Nearer than 72, the runner turns round and walks at the crowd's own speed, so the gap no
        // longer shrinks.
        if (g.runnerX - g.visitorX < 72) {
            g.runnerX += 6;
            gfx_draw(g.runnerX, g.runnerY, runnerFrames[g.runnerPhase], GFX_MIRROR);
        }
        advance_phase(g.runnerPhase);
        crowd();
        gfx_draw(static_cast<int16_t>(g.visitorX - 160), 140,
                 paradeFrames[advance_phase(g.visitorPhase)], 0);
        // The reaction lets the crowd gain 24 pixels, which cuts the gap to 48; equal steps then
        // keep it below 72, so the reaction plays at most once.
        if (g.runnerX - g.visitorX == 72) parade_reaction();
        if (g.visitorX < 300) gfx_draw(FOREGROUND_LEFT_X, FOREGROUND_LEFT_Y, foregroundLeft, 0);
        g.visitorX += 6;
        gfx_draw(FOREGROUND_X, FOREGROUND_Y, foregroundRight, 0);
        pace_frame();
        gfx_present();
    }
}
