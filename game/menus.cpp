// SPDX-License-Identifier: GPL-3.0-or-later
// The mode menus: which characters to practise and, for letters, whether with capitals.
#include "game/catalogue.h"
#include "game/observer.h"
#include "game/scene.h"
#include "game/screens.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "sys/keyboard.h"
#include "sys/services.h"

namespace {

// Asks the player what to practise and leaves the answer in gameMode as 1 to 5. choose_mode draws
// a menu as a table of text lines, waits in wait_for_choice for a valid digit, and redraws the
// chosen line in another colour. Letters lead to a second menu about capitals, while symbols skip
// it. The key and the idle counter belong to choose_mode and are passed by reference, so both
// outlast a single wait.
struct Line {
    const char* text;
    int16_t x, y;
};

// Waits, pass by pass, for one of the digits '1' .. '0' + choices and returns it as 1..n.
// Esc opens the quit dialog; every other pass counts on the idle counter.
int wait_for_choice(int choices, int16_t& key, uint16_t& idle) {
    for (;;) {
        // With no key waiting, key keeps what the caller or an earlier pass left in it, so callers
        // must pass in 0.
        if (kbd_peek() != 0) key = kbd_read();
        if (key == KEY_ESC) {
            confirm_quit();
            key = 0;
        }
        // With 3 choices this accepts '1' to '3', and '2' returns 2; other keys are ignored.
        if (key >= '1' && key < '1' + choices) {
            observe({.kind = GameEventKind::MENU, .tick = lastFrameTick});
            return key - '0';
        }
        idle_pass(idle);
    }
}

} // namespace

void choose_mode() {
    int16_t key = 0;
    uint16_t idle = 0;
    gfx_copy_screen(titleBackdrop, screen);
    gfx_draw_to(PANEL_X, PANEL_Y, panelFrames[0], screen, 0);
    gfx_fade_to(titlePalette);
    panel_forward();

    static constexpr auto ASK1 = cp866("С какими символами вы");
    static constexpr auto ASK2 = cp866("хотите поупражняться:");
    static constexpr auto RUSSIAN = cp866("1. Русские буквы");
    static constexpr auto LATIN = cp866("2. Латинские буквы");
    static constexpr auto SYMBOLS = cp866("3. Спец. символы");
    static constexpr auto PRESS3 = cp866("(нажмите 1, 2 или 3)");
    const Line first[] = {{ASK1, 2, 20},  {ASK2, 2, 30},    {RUSSIAN, 8, 45},
                          {LATIN, 8, 55}, {SYMBOLS, 8, 65}, {PRESS3, 5, 80}};
    for (const Line& l : first) say(l.text, l.x, l.y, 12);
    int choice = wait_for_choice(3, key, idle);
    // The first two lines are the question, so choice 1 is first[2] and choice 3 is first[4].
    const Line& chosen = first[1 + choice];
    say(chosen.text, chosen.x, chosen.y, 14);
    sys_delay(500);
    gameMode = static_cast<uint16_t>(choice);
    panel_backward();

    if (gameMode != 3) {
        // The digit of the first menu is still in key and would answer the second at once. Keys
        // typed during the animation are drained below for the same reason.
        key = 0;
        panel_forward();
        figure_gesture();
        while (kbd_peek() != 0) kbd_read();
        static constexpr auto LEVEL1 = cp866(" Какой уровень слож-");
        static constexpr auto LEVEL2 = cp866("ности вас интересует:");
        static constexpr auto LOWER1 = cp866("1. Только строчные");
        static constexpr auto LOWER2 = cp866("   буквы");
        static constexpr auto BOTH1 = cp866("2. Заглавные  и");
        static constexpr auto BOTH2 = cp866("   строчные буквы");
        static constexpr auto PRESS2 = cp866("(нажмите 1 или 2)");
        const Line second[] = {{LEVEL1, 2, 10}, {LEVEL2, 2, 20}, {LOWER1, 8, 35}, {LOWER2, 8, 45},
                               {BOTH1, 8, 55},  {BOTH2, 8, 65},  {PRESS2, 5, 80}};
        for (const Line& l : second) say(l.text, l.x, l.y, 12);
        int level = wait_for_choice(2, key, idle);
        // Each answer here takes two lines, 2 and 3 or 4 and 5, and both are highlighted.
        const Line* lines = level == 1 ? &second[2] : &second[4];
        say(lines[0].text, lines[0].x, lines[0].y, 14);
        say(lines[1].text, lines[1].x, lines[1].y, 14);
        sys_delay(500);
        // Turns mode 1 into 4 and 2 into 5, the numbers by which mode_alphabet and charSets know
        // the rows with capitals.
        if (level == 2) gameMode += 3;
    }
    panel_backward();
    gfx_fade_to(blackPalette);
}
