// SPDX-License-Identifier: GPL-3.0-or-later
// The quit dialog: "Закончить игру?" over whatever the screen shows.
#include <cstring>

#include "game/game.h"
#include "game/observer.h"
#include "game/results.h"
#include "game/screens.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "sys/keyboard.h"
#include "sys/services.h"

namespace {

constexpr int16_t BOX_X = 100, BOX_Y = 60, BOX_W = 140, BOX_H = 40;

// The area under the box, owned by the dialog while it is shown. A yes ends the program with
// it still held, and its memory goes with the program's.
Sprite* saved = nullptr;

// Puts the saved pixels back exactly, colour 0 included (a Sprite draw would skip them).
void put_back(const Sprite* area) {
    const uint8_t* px = sprite_pixels(area);
    for (int row = 0; row < BOX_H; ++row)
        std::memcpy(screen + (BOX_Y + row) * SCREEN_WIDTH + BOX_X, px + row * BOX_W, BOX_W);
}

} // namespace

void confirm_quit() {
    saved = gfx_grab(BOX_X, BOX_Y, BOX_W, BOX_H, nullptr, screen);
    // The grab has called the out-of-memory handler; one that returns gets no dialog, since
    // what it would cover could not be put back.
    if (!saved) return;
    gfx_fill_rect(BOX_X, BOX_Y, BOX_W, BOX_H, 25, screen);
    gfx_frame_rect(BOX_X, BOX_Y, BOX_W, BOX_H, 12, screen);
    gfx_frame_rect(105, 63, 130, 34, 12, screen);
    say(cp866("Закончить игру?"), 110, 70, 12);
    say(cp866("      Д/Н"), 110, 80, 12);
    for (;;) {
        auto key = static_cast<uint8_t>(kbd_read() & 0xFF);
        if (kbd_is_yes(key)) {
            say(cp866("      Д"), 110, 80, 14);
            // The counts of the game on the screen, if this is one; an onlooker of the menus
            // has no game to close.
            observe({.kind = GameEventKind::QUIT,
                     .tick = lastFrameTick,
                     .mode = gameMode,
                     .ended = GameEnd::QUIT,
                     .caught = game.caught < 0 ? int16_t{0} : game.caught,
                     .missed = missCount,
                     .wrong = wrongKeyCount,
                     .score = game_score(gameMode, game.caught, missCount, wrongKeyCount)});
            gfx_fade_to(blackPalette);
            gfx_close();
            sys_exit(0);
        }
        if (kbd_is_no(key)) {
            say(cp866("        Н"), 110, 80, 14);
            sys_delay(100);
            break;
        }
        if (key == KEY_ESC) break;
    }
    put_back(saved);
    sys_free(saved);
    saved = nullptr;
}
