// SPDX-License-Identifier: GPL-3.0-or-later
// The typing game: its state, the frame loop and the judging of keys.
#include "game/game.h"

#include "game/catalogue.h"
#include "game/observer.h"
#include "game/practice.h"
#include "game/results.h"
#include "game/scene.h"
#include "game/screens.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "sys/keyboard.h"
#include "sys/services.h"

// Plays one game, from the mode menus to the fade-out. play_game gets the pictures and gameMode
// ready, then run_game resets the shared state and gives each visitor a random character. For that
// visitor it calls frame until the visitor is let in or taken, or Backspace is read. A frame draws
// and moves the actors in one go, presents the picture, waits for its tick and then judges the
// key. The sequences and the results work from the same state and counters, so gameMode must be
// set before run_game starts.
GameState game;

namespace {

uint8_t wrongAnswerInk = 0;

// The keys give the letters printed on them in a letters mode's alphabet, whatever the
// system's keyboard layout; the symbols are where the system's layout puts them.
KbdAlphabet mode_alphabet(uint16_t mode) {
    // Modes 4 and 5 are modes 1 and 2 with capitals added, so they share an alphabet; mode 3, the
    // symbols, takes the default.
    switch (mode) {
    case 1:
    case 4:
        return KbdAlphabet::Russian;
    case 2:
    case 5:
        return KbdAlphabet::Latin;
    default:
        return KbdAlphabet::System;
    }
}

// Assigning a fresh GameState zeroes the fields not set here, among them caught, lastKey and
// runnerPhase. rowLength is read from gameMode, so a later change of mode would leave it stale.
void new_game_state() {
    game = GameState{};
    game.visitorActive = 1;
    game.visitorX = START_X;
    game.visitorPhase = 1;
    game.runnerX = START_X;
    game.runnerY = RUNNER_Y;
    game.runnerDir = -1;
    game.rowLength = char_set_length(gameMode);
}

void draw_runner_walking() {
    GameState& g = game;
    if (g.runnerDir == 1) {
        g.runnerX -= RUNNER_STEP;
        gfx_draw(g.runnerX, g.runnerY, runnerFrames[g.runnerPhase], 0);
    } else {
        g.runnerX += RUNNER_STEP;
        gfx_draw(g.runnerX, g.runnerY, runnerFrames[g.runnerPhase], GFX_MIRROR);
    }
    advance_phase(g.runnerPhase);
}

void draw_visitor() {
    GameState& g = game;
    // The last walking step goes from 100 to 90, past the door; the next frame takes this branch
    // and puts the visitor at 94, where it stays.
    if (g.visitorX < AT_DOOR_X) {
        g.visitorX = DOOR_X;
        gfx_draw(DOOR_X, VISITOR_Y, visitorWaitFrames[sys_rand() % visitorWaitFrames.count], 0);
        gfx_put_char(g.target, WAITING_SIGN_X, WAITING_SIGN_Y, 0);
        if (g.lastKey != 0) {
            gfx_draw(ANSWER_BALLOON_X, ANSWER_BALLOON_Y, answerBalloon, 0);
            gfx_put_char(g.lastKey, ANSWER_X, ANSWER_Y, g.lastKey == g.target ? 0 : wrongAnswerInk);
        }
    } else {
        g.visitorX -= VISITOR_STEP;
        gfx_draw(g.visitorX, VISITOR_Y, visitorWalkFrames[g.visitorPhase], 0);
        if (g.visitorX <= SIGN_SHOWN_X)
            gfx_put_char(g.target, static_cast<int16_t>(g.visitorX - WALKING_SIGN_DX),
                         WALKING_SIGN_Y, 0);
        advance_phase(g.visitorPhase);
    }
}

// One frame of the game, composed, paced, and then the key it ends with judged.
void frame() {
    GameState& g = game;
    kbd_flush();
    gfx_restore(gameBackdrop);
    draw_score_row(scoreIcon, g.caught);
    draw_runner_walking();
    // The runner has moved this frame but the visitor has not. For the first visitor the gap is
    // 392 - 290 = 102 in frame 7, so the runner walks left from frame 8.
    if (g.runnerX - g.visitorX > RUNNER_TURN_GAP) g.runnerDir = 1;
    // draw_visitor also moves the visitor, so its position is compared before and after. The
    // result is true in just the one frame that crosses AT_DOOR_X.
    bool arriving = g.visitorX >= AT_DOOR_X;
    draw_visitor();
    arriving = arriving && g.visitorX < AT_DOOR_X;
    if (g.visitorX > AT_DOOR_X && g.visitorX < QUESTION_END_X) {
        gfx_draw(QUESTION_BALLOON_X, QUESTION_BALLOON_Y, questionBalloon, 0);
        gfx_print(cp866("Кто там?"), QUESTION_X, QUESTION_Y, 0);
    }
    gfx_draw(FOREGROUND_X, FOREGROUND_Y, foregroundRight, 0);
    gfx_present();
    // Sent before pace_frame moves lastFrameTick on, so SHOWN carries the previous frame's tick
    // and AT_DOOR below carries this one's.
    if (arriving && g.visitorActive == 1)
        observe({.kind = GameEventKind::SHOWN, .tick = lastFrameTick, .character = g.target});
    pace_frame();
    if (arriving && g.visitorActive == 1)
        observe({.kind = GameEventKind::AT_DOOR, .tick = lastFrameTick, .character = g.target});

    // At most one key is taken per frame, the first one waiting. With none waiting lastKey keeps
    // its value, so a right key typed during the walk still opens the door on arrival.
    if (kbd_peek() != 0) {
        g.lastKey = static_cast<uint8_t>(kbd_read() & 0xFF);
        observe({.kind = GameEventKind::KEY,
                 .tick = lastFrameTick,
                 .character = g.lastKey,
                 .target = g.target});
    }
    kbd_flush();
    // A wrong key stays in lastKey and is counted again each frame until another key replaces it.
    if (g.lastKey != 0 && g.lastKey != g.target) ++wrongKeyCount;
    // Judged before the capture below: a right key in the very frame the runner reaches the
    // visitor still saves it, because visitorActive is then 0.
    if (g.lastKey == g.target && g.visitorActive == 1 && g.visitorX < AT_DOOR_X) {
        observe({.kind = GameEventKind::LET_IN, .tick = lastFrameTick, .character = g.target});
        door_sequence();
        g.visitorActive = 0;
        ++g.caught;
        g.runnerDir = -1;
        if (sys_rand() % 3 == 2) reaction_sequence();
    }
    // The exact comparison relies on the step: 350 - 134 = 216 is 36 steps of 6, so a runner moved
    // in whole steps from START_X lands on 134. A changed step or start must keep this.
    if (g.runnerX == CAPTURE_X && g.visitorActive == 1) {
        observe({.kind = GameEventKind::TAKEN, .tick = lastFrameTick, .character = g.target});
        capture_sequence();
        --g.caught;
        g.visitorActive = 0;
        ++missCount;
        g.runnerPhase = 1;
        run_off();
        g.runnerX = START_X;
        g.runnerY = RUNNER_Y;
        g.runnerDir = -1;
    }
    // confirm_quit returns when the player stays; without clearing the key, the next frame would
    // open the dialog again.
    if (g.lastKey == KEY_ESC) {
        confirm_quit();
        g.lastKey = 0;
    }
}

} // namespace

void set_wrong_answer_ink(uint8_t ink) {
    wrongAnswerInk = ink;
}

void draw_score_row(const Sprite* icon, int16_t count) {
    for (int16_t i = 0; i < count; ++i) gfx_draw(static_cast<int16_t>(8 + 8 * i), 8, icon, 0);
}

int16_t run_game() {
    kbd_set_alphabet(mode_alphabet(gameMode));
    gfx_copy_screen(gameBackdrop, screen);
    gfx_fade_to(titlePalette);
    sys_srand(static_cast<uint16_t>(sys_time() & 0xFFFF));
    kbd_flush();
    missCount = 0;
    wrongKeyCount = 0;
    new_game_state();
    GameState& g = game;
    observe({.kind = GameEventKind::START, .mode = gameMode});
    // Backspace is the one way out of this loop; a win leaves by storing that key in lastKey
    // itself.
    while (g.lastKey != KEY_BACKSPACE) {
        size_t pick = pick_character(gameMode, sys_rand(), g.rowLength);
        g.target = static_cast<uint8_t>(charSets[gameMode - 1][pick]);
        g.lastKey = 0;
        g.visitorActive = 1;
        g.visitorX = START_X;
        observe({.kind = GameEventKind::WALK, .tick = lastFrameTick, .character = g.target});
        while (g.visitorActive) {
            frame();
            if (g.lastKey == KEY_BACKSPACE) break;
        }
        // A visitor taken with no icons in the row brings caught to -1, which is put back to 0
        // here.
        if (g.caught < 0) g.caught = 0;
        if (g.caught > WIN_AFTER) g.lastKey = KEY_BACKSPACE;
    }
    // The results, the name and the question take the keys as the system's layout gives them.
    kbd_set_alphabet(KbdAlphabet::System);
    // Decided by the count, since lastKey holds Backspace after a win as well as after giving up.
    bool won = g.caught > WIN_AFTER;
    observe({.kind = GameEventKind::END,
             .tick = lastFrameTick,
             .mode = gameMode,
             .ended = won ? GameEnd::WON : GameEnd::BACKSPACE,
             .caught = g.caught,
             .missed = missCount,
             .wrong = wrongKeyCount,
             .score = game_score(gameMode, g.caught, missCount, wrongKeyCount)});
    if (won) victory_parade();
    gfx_fade_to(blackPalette);
    return g.caught;
}

int16_t play_game(int16_t replay) {
    // Later games reuse the pictures loaded by the first.
    if (replay == 0) load_game_assets();
    gfx_fade_to(blackPalette);
    choose_mode();
    return run_game();
}
