// The typing game: its state, the frame loop and the judging of keys.
#include "game/game.h"

#include "game/catalogue.h"
#include "game/screens.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "sys/keyboard.h"
#include "sys/services.h"

GameState game;

namespace {

constexpr int16_t START_X = 350;
constexpr int16_t DOOR_X = 94;

void new_game_state() {
    game = GameState{};
    game.visitorActive = 1;
    game.visitorX = START_X;
    game.visitorPhase = 1;
    game.runnerX = START_X;
    game.runnerY = 130;
    game.runnerDir = -1;
    game.rowLength = char_set_length(gameMode);
}

void draw_runner_walking() {
    GameState& g = game;
    if (g.runnerDir == 1) {
        g.runnerX -= 6;
        gfx_draw(g.runnerX, g.runnerY, runnerFrames[g.runnerPhase], 0);
    } else {
        g.runnerX += 6;
        gfx_draw(g.runnerX, g.runnerY, runnerFrames[g.runnerPhase], GFX_MIRROR);
    }
    advance_phase(g.runnerPhase);
}

void draw_visitor() {
    GameState& g = game;
    if (g.visitorX < 95) {
        g.visitorX = DOOR_X;
        gfx_draw(DOOR_X, 150, visitorWaitFrames[sys_rand() % 6], 0);
        gfx_put_char(g.target, 91, 144, 0);
        if (g.lastKey != 0) {
            gfx_draw(95, 93, answerBalloon, 0);
            gfx_put_char(g.lastKey, 92, 63, 0);
        }
    } else {
        g.visitorX -= 10;
        gfx_draw(g.visitorX, 150, visitorWalkFrames[g.visitorPhase], 0);
        if (g.visitorX <= 310) gfx_put_char(g.target, static_cast<int16_t>(g.visitorX - 5), 142, 0);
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
    if (g.runnerX - g.visitorX > 100) g.runnerDir = 1;
    draw_visitor();
    if (g.visitorX > 95 && g.visitorX < 150) {
        gfx_draw(97, 75, questionBalloon, 0);
        gfx_print(cp866("Кто там?"), 68, 54, 0);
    }
    gfx_draw(198, 162, foregroundRight, 0);
    gfx_present();
    pace_frame();

    if (kbd_peek() != 0) g.lastKey = static_cast<uint8_t>(kbd_read() & 0xFF);
    kbd_flush();
    if (g.lastKey != 0 && g.lastKey != g.target) ++wrongKeyCount;
    if (g.lastKey == g.target && g.visitorActive == 1 && g.visitorX < 95) {
        door_sequence();
        g.visitorActive = 0;
        ++g.caught;
        g.runnerDir = -1;
        if (sys_rand() % 3 == 2) reaction_sequence();
    }
    if (g.runnerX == 134 && g.visitorActive == 1) {
        capture_sequence();
        --g.caught;
        g.visitorActive = 0;
        ++missCount;
        g.runnerPhase = 1;
        run_off();
        g.runnerX = START_X;
        g.runnerY = 130;
        g.runnerDir = -1;
    }
    if (g.lastKey == KEY_ESC) {
        confirm_quit();
        g.lastKey = 0;
    }
}

} // namespace

void draw_score_row(const Sprite* icon, int16_t count) {
    for (int16_t i = 0; i < count; ++i) gfx_draw(static_cast<int16_t>(8 + 8 * i), 8, icon, 0);
}

int16_t run_game() {
    gfx_copy_screen(gameBackdrop, screen);
    gfx_fade_to(titlePalette);
    sys_srand(static_cast<uint16_t>(sys_time() & 0xFFFF));
    kbd_flush();
    missCount = 0;
    wrongKeyCount = 0;
    new_game_state();
    GameState& g = game;
    while (g.lastKey != KEY_BACKSPACE) {
        g.target = static_cast<uint8_t>(charSets[gameMode - 1][sys_rand() % g.rowLength]);
        g.lastKey = 0;
        g.visitorActive = 1;
        g.visitorX = START_X;
        while (g.visitorActive) {
            frame();
            if (g.lastKey == KEY_BACKSPACE) break;
        }
        if (g.caught < 0) g.caught = 0;
        if (g.caught > 38) g.lastKey = KEY_BACKSPACE;
    }
    if (g.caught > 38) victory_parade();
    gfx_fade_to(blackPalette);
    return g.caught;
}

int16_t play_game(int16_t replay) {
    if (replay == 0) load_game_assets();
    gfx_fade_to(blackPalette);
    choose_mode();
    return run_game();
}
