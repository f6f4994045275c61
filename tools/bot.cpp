// SPDX-License-Identifier: GPL-3.0-or-later
// The bot of the replay tool.
#include "tools/bot.h"

#include <cstring>

#include "game/state.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tools/screen_reading.h"

namespace {

enum class Alphabet { Unknown, Russian, Latin, Symbols };

bool enabled = false;
uint16_t delayMs = 0;
Alphabet alphabet = Alphabet::Unknown;
bool visitorSeen = false;
uint64_t lastLookUs = 0;
constexpr uint64_t LOOK_EVERY_US = 5000;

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
    rows[0] = 4, rows[1] = 5, rows[2] = 3;
    return 3;
}

} // namespace

int bot_read_sign(int x, int y) {
    const uint8_t* display = platform_display();
    if (x < 1 || y < 1 || x + 9 > 320 || y + 9 > 200) return -1;
    // The sign: a one-pixel border around the cell, all of one colour that is not the ink.
    uint8_t sign = display[(y - 1) * 320 + x - 1];
    if (sign == 0) return -1;
    for (int i = -1; i <= 8; ++i)
        for (int j : {-1, 8})
            if (display[(y + j) * 320 + x + i] != sign || display[(y + i) * 320 + x + j] != sign)
                return -1;
    uint8_t mask[8] = {};
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b) {
            uint8_t p = display[(y + r) * 320 + x + b];
            if (p == 0)
                mask[r] |= static_cast<uint8_t>(0x80 >> b);
            else if (p != sign)
                return -1;
        }
    int rows[3];
    int n = candidate_rows(rows);
    for (int k = 0; k < n; ++k)
        for (const char* c = charSets[rows[k] - 1].data(); *c; ++c)
            if (std::memcmp(builtin_glyph(static_cast<uint8_t>(*c)), mask, 8) == 0)
                return static_cast<uint8_t>(*c);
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
    if (now - lastLookUs < LOOK_EVERY_US) return;
    lastLookUs = now;
    watch_menus();
    if (!enabled) return;
    int code = bot_read_sign(91, 144);
    if (code < 0) {
        visitorSeen = false;
        return;
    }
    if (visitorSeen) return;
    visitorSeen = true;
    headless_at(now + uint64_t{delayMs} * 1000,
                [code] { headless_push_key(static_cast<uint16_t>(code)); });
}
