// SPDX-License-Identifier: GPL-3.0-or-later
// The strip's keyboard: the four rows of a PC keyboard's main block, staggered as on the keys,
// with the characters of the shared key table.
#include "hints/keyboard.h"

#include <array>

#include "platform/platform.h"
#include "platform/shared/keys.h"

namespace {

// A key every 20 pixels and a row every 10: a face of 19 x 9 pixels, room for two glyphs of
// the 8x8 font side by side, and a line of the strip's ground between keys.
constexpr int16_t PITCH = 20, ROW = 10, FACE_W = PITCH - 1, FACE_H = ROW - 1;

struct RowKey {
    int usage;
    Finger finger;
};

using F = Finger;

// Each row of the main block from its left end (its first key where the row starts), as
// touch typing assigns the fingers.
constexpr RowKey DIGITS[] = {
    {53, F::LEFT_PINKY},   {30, F::LEFT_PINKY}, {31, F::LEFT_RING},   {32, F::LEFT_MIDDLE},
    {33, F::LEFT_INDEX},   {34, F::LEFT_INDEX}, {35, F::RIGHT_INDEX}, {36, F::RIGHT_INDEX},
    {37, F::RIGHT_MIDDLE}, {38, F::RIGHT_RING}, {39, F::RIGHT_PINKY}, {45, F::RIGHT_PINKY},
    {46, F::RIGHT_PINKY},
};
constexpr RowKey UPPER[] = {
    {20, F::LEFT_PINKY},  {26, F::LEFT_RING},   {8, F::LEFT_MIDDLE},  {21, F::LEFT_INDEX},
    {23, F::LEFT_INDEX},  {28, F::RIGHT_INDEX}, {24, F::RIGHT_INDEX}, {12, F::RIGHT_MIDDLE},
    {18, F::RIGHT_RING},  {19, F::RIGHT_PINKY}, {47, F::RIGHT_PINKY}, {48, F::RIGHT_PINKY},
    {49, F::RIGHT_PINKY},
};
constexpr RowKey HOME[] = {
    {4, F::LEFT_PINKY},  {22, F::LEFT_RING},   {7, F::LEFT_MIDDLE},  {9, F::LEFT_INDEX},
    {10, F::LEFT_INDEX}, {11, F::RIGHT_INDEX}, {13, F::RIGHT_INDEX}, {14, F::RIGHT_MIDDLE},
    {15, F::RIGHT_RING}, {51, F::RIGHT_PINKY}, {52, F::RIGHT_PINKY},
};
constexpr RowKey LOWER[] = {
    {29, F::LEFT_PINKY}, {27, F::LEFT_RING},   {6, F::LEFT_MIDDLE},  {25, F::LEFT_INDEX},
    {5, F::LEFT_INDEX},  {17, F::RIGHT_INDEX}, {16, F::RIGHT_INDEX}, {54, F::RIGHT_MIDDLE},
    {55, F::RIGHT_RING}, {56, F::RIGHT_PINKY},
};

// Where each row's first key starts: Tab, Caps Lock and the left Shift before them.
constexpr int16_t TAB_W = 30, CAPS_W = 35, SHIFT_W = 45;

constexpr size_t KEY_COUNT = std::size(DIGITS) + std::size(UPPER) + std::size(HOME) +
                             std::size(LOWER) + 4; // Tab, Caps Lock, two Shifts

constexpr std::array<StripKey, KEY_COUNT> lay_out() {
    std::array<StripKey, KEY_COUNT> keys{};
    size_t n = 0;
    auto row = [&](const auto& keysOfRow, int16_t x, int16_t y) {
        for (const RowKey& k : keysOfRow) {
            keys[n++] = {k.usage, x, y, FACE_W, FACE_H, k.finger};
            x = static_cast<int16_t>(x + PITCH);
        }
        return x;
    };
    row(DIGITS, 0, 0);
    keys[n++] = {43, 0, ROW, TAB_W - 1, FACE_H, F::LEFT_PINKY};
    row(UPPER, TAB_W, ROW);
    keys[n++] = {57, 0, 2 * ROW, CAPS_W - 1, FACE_H, F::LEFT_PINKY};
    row(HOME, CAPS_W, 2 * ROW);
    keys[n++] = {LEFT_SHIFT_USAGE, 0, 3 * ROW, SHIFT_W - 1, FACE_H, F::LEFT_PINKY};
    int16_t end = row(LOWER, SHIFT_W, 3 * ROW);
    keys[n++] = {
        RIGHT_SHIFT_USAGE, end, 3 * ROW, static_cast<int16_t>(PLATFORM_WIDTH - end), FACE_H,
        F::RIGHT_PINKY};
    return keys;
}

constexpr std::array<StripKey, KEY_COUNT> KEYS = lay_out();
static_assert(4 * ROW <= PLATFORM_STRIP_HEIGHT, "the keyboard's rows fit the strip");

bool russian_mode(uint16_t mode) {
    return mode == 1 || mode == 4;
}

// The character a key types in a mode, alone or with Shift; -1 for none.
int typed(uint16_t mode, int usage, bool shift) {
    if (russian_mode(mode)) return key_russian_char(usage, KeyMods{.shift = shift});
    return key_qwerty_char(usage, shift);
}

} // namespace

std::span<const StripKey> strip_keys() {
    return KEYS;
}

const StripKey* strip_key(int usage) {
    for (const StripKey& k : KEYS)
        if (k.usage == usage) return &k;
    return nullptr;
}

std::optional<KeyStroke> key_stroke(uint16_t mode, uint8_t character) {
    if (mode < 1 || mode > 5 || character == 0) return std::nullopt;
    for (const StripKey& k : KEYS)
        for (bool shift : {false, true})
            if (typed(mode, k.usage, shift) == character) return KeyStroke{k.usage, shift};
    return std::nullopt;
}

KeyLabel key_label(uint16_t mode, int usage) {
    if (mode < 1 || mode > 5) return {};
    int alone = typed(mode, usage, false), shifted = typed(mode, usage, true);
    KeyLabel label;
    if (alone > 0) label.alone = static_cast<uint8_t>(alone);
    // A letter's capital is the same letter: the key shows it once. Russian letter keys show
    // the small letter alone too, and the slash key of ЙЦУКЕН its point and comma.
    bool letter = alone > 0 && shifted > 0 && shifted != alone &&
                  ((alone >= 'a' && alone <= 'z') || alone >= 0x80);
    if (shifted > 0 && !letter) label.shifted = static_cast<uint8_t>(shifted);
    return label;
}
