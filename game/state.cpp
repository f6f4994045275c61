// SPDX-License-Identifier: GPL-3.0-or-later
// The global game state and the character rows.
#include "game/state.h"

#include <cstring>

#include "gfx/cp866.h"
#include "sys/services.h"

// Holds the mode and counts shared by the game and its screens, the character rows and the frame
// clock. The rows are built at compile time in code page 866 and padded with zeros, which is why
// char_set_length can measure them with strlen.
uint16_t gameMode = 0;
int16_t missCount = 0;
int16_t wrongKeyCount = 0;
int32_t lastFrameTick = 0;

namespace {

template <size_t N> constexpr std::array<char, 65> row(const Cp866Text<N>& text) {
    std::array<char, 65> r{};
    // The limit of 64 keeps the last byte zero; the Russian row with capitals, 2 * 32 letters,
    // just fits.
    for (size_t i = 0; i < N && i < 64 && text.bytes[i]; ++i) r[i] = text.bytes[i];
    return r;
}

constexpr auto ROW_RUSSIAN = row(cp866("абвгдежзийклмнопрстуфхцчшщъыьэюя"));
constexpr auto ROW_LATIN = row(cp866("abcdefghijklmnopqrstuvwxyz"));
constexpr auto ROW_SYMBOLS = row(cp866("!\"#$%&'()*+,-./0123456789:;<=>?@[\\]^_`{|}~"));
constexpr auto ROW_RUSSIAN_BOTH =
    row(cp866("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"));
constexpr auto ROW_LATIN_BOTH = row(cp866("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));

} // namespace

const std::array<char, 65> charSets[5] = {ROW_RUSSIAN, ROW_LATIN, ROW_SYMBOLS, ROW_RUSSIAN_BOTH,
                                          ROW_LATIN_BOTH};

int16_t char_set_length(uint16_t mode) {
    if (mode < 1 || mode > 5) return 0;
    return static_cast<int16_t>(std::strlen(charSets[mode - 1].data()));
}

void pace_frame() {
    while (sys_ticks() < lastFrameTick + 3) {
    }
    // The clock is read afresh, so a late frame is not made up for by shorter waits afterwards.
    lastFrameTick = sys_ticks();
}
