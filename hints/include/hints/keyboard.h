// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard the strip shows: the keys a visitor's character can need, where each lies, the
// finger that types it in touch typing, and what it types in a mode of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The fingers of touch typing, left pinky to right pinky (the thumbs have only the space bar,
// which no visitor carries).
enum class Finger : uint8_t {
    LEFT_PINKY,
    LEFT_RING,
    LEFT_MIDDLE,
    LEFT_INDEX,
    RIGHT_INDEX,
    RIGHT_MIDDLE,
    RIGHT_RING,
    RIGHT_PINKY,
};

constexpr bool is_left_hand(Finger f) {
    return f <= Finger::LEFT_INDEX;
}

// One key of the strip: its usage id (as in the shared key table), its face in the strip's
// pixels, and its finger. Shift, Tab and Caps Lock are keys too, for the keyboard's shape.
struct StripKey {
    int usage;
    int16_t x, y, w, h;
    Finger finger;
};

std::span<const StripKey> strip_keys();
const StripKey* strip_key(int usage);

// Usage ids of the two Shift keys.
constexpr int LEFT_SHIFT_USAGE = 225, RIGHT_SHIFT_USAGE = 229;

// The key that types a character (code page 866) in a mode of the game (1..5), and whether
// Shift goes with it: ЙЦУКЕН in the Russian letters' modes, QWERTY in the Latin letters' ones,
// the system's keys (as the US layout has them) for the symbols. None for a character the
// mode's keyboard has not.
struct KeyStroke {
    int usage;
    bool shift;
};
std::optional<KeyStroke> key_stroke(uint16_t mode, uint8_t character);

// What the key shows in a mode (code page 866), alone and with Shift; 0 for nothing. Letter
// keys show their small letter alone.
struct KeyLabel {
    uint8_t alone = 0, shifted = 0;
};
KeyLabel key_label(uint16_t mode, int usage);
