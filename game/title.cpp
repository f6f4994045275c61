// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen: the title pages, turned with Enter.
#include "game/catalogue.h"
#include "game/observer.h"
#include "game/scene.h"
#include "game/screens.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "sys/keyboard.h"
#include "sys/services.h"

namespace {

void show_page(int page) {
    gfx_draw_to(80, 94, titlePages[page], screen, 0);
    observe({.kind = GameEventKind::TITLE_PAGE, .page = static_cast<uint8_t>(page)});
}

} // namespace

void show_title() {
    load_title_assets();
    gfx_open(1);
    gfx_set_font(builtinFont, 0);
    // All colours are black before the picture is copied, so it appears only with the fade.
    gfx_set_palette(blackPalette);
    gfx_copy_screen(titleBackdrop, screen);
    gfx_draw_to(PANEL_X, PANEL_Y, panelFrames[0], screen, 0);
    gfx_fade_to(titlePalette);
    sys_delay(500);
    show_page(0);
    sys_delay(1500);
    uint16_t idle = 0;
    // Page 0 passed on a timer; these three wait for Enter, and page 1 is left on the screen at
    // the end.
    for (int page : {2, 3, 4}) {
        figure_gesture();
        show_page(page);
        int16_t key = 0;
        // An Enter struck during the gesture must not turn the new page.
        kbd_flush();
        for (;;) {
            if (key == KEY_ENTER) break;
            if (key == KEY_ESC) {
                confirm_quit();
                // Without this the old Esc would reopen the dialog on the next pass.
                key = 0;
            }
            if (kbd_peek() != 0) key = kbd_read();
            idle_pass(idle);
        }
    }
    figure_gesture();
    show_page(1);
    release_title_pages();
}
