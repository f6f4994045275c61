// SPDX-License-Identifier: GPL-3.0-or-later
// The bot of the replay tool.
#include "tools/bot.h"

#include "game/scene.h"
#include "game/state.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tools/screen_reading.h"

namespace {

enum class Alphabet { Unknown, Russian, Latin, Symbols };

bool enabled = false;
uint16_t delayMs = 0;
// Stays as last found once the menu line leaves the screen; only another menu match or bot_reset
// changes it.
Alphabet alphabet = Alphabet::Unknown;
bool visitorSeen = false;
uint64_t lastLookUs = 0;

void watch_menus() {
    if (text_on_screen(cp866("1. Русские буквы"), 8, 45, 14))
        alphabet = Alphabet::Russian;
    else if (text_on_screen(cp866("2. Латинские буквы"), 8, 55, 14))
        alphabet = Alphabet::Latin;
    else if (text_on_screen(cp866("3. Спец. символы"), 8, 65, 14))
        alphabet = Alphabet::Symbols;
}

// The rows of characters a visitor may carry, most likely first.
int candidate_rows(int* rows) {
    switch (alphabet) {
    case Alphabet::Russian:
        rows[0] = 4;
        return 1;
    case Alphabet::Latin:
        rows[0] = 5;
        return 1;
    case Alphabet::Symbols:
        rows[0] = 3;
        return 1;
    case Alphabet::Unknown:
        break;
    }
    // The order decides between look-alikes: bot_read_sign takes the first row that yields a
    // character.
    rows[0] = 4, rows[1] = 5, rows[2] = 3;
    return 3;
}

} // namespace

int bot_read_sign(int x, int y) {
    const uint8_t* display = platform_display();
    uint8_t mask[8];
    // The display is read as rows of 320 bytes, so pixel (2, 1) is byte 322.
    if (!sign_mask([display](int px, int py) { return display[py * 320 + px]; }, x, y, mask))
        return -1;
    int rows[3];
    int n = candidate_rows(rows);
    for (int k = 0; k < n; ++k)
        if (int c = sign_character(mask, rows[k]); c >= 0) return c;
    return -1;
}

void bot_on(uint16_t delay_ms) {
    enabled = true;
    delayMs = delay_ms;
}

void bot_off() {
    enabled = false;
}

void bot_reset() {
    enabled = false;
    alphabet = Alphabet::Unknown;
    visitorSeen = false;
    lastLookUs = 0;
}

void bot_observe() {
    uint64_t now = headless_now_us();
    if (now - lastLookUs < BOT_LOOK_EVERY_US) return;
    lastLookUs = now;
    bot_look();
}

void bot_look() {
    uint64_t now = headless_now_us();
    // Menus are watched even while the bot is off, so the alphabet is already known when bot_on
    // comes later.
    watch_menus();
    if (!enabled) return;
    int code = bot_read_sign(WAITING_SIGN_X, WAITING_SIGN_Y);
    if (code < 0) {
        // An unreadable sign re-arms the bot; until a look finds one, the same or a changed
        // character brings no second key.
        visitorSeen = false;
        return;
    }
    if (visitorSeen) return;
    visitorSeen = true;
    // The code is captured by value, so the key is the one read at first sight. Seen at 2000000 us
    // with a delay of 300 ms, it is due at 2300000 us.
    headless_at(now + uint64_t{delayMs} * 1000,
                [code] { headless_push_key(static_cast<uint16_t>(code)); });
}
