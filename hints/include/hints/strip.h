// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard strip under the picture: what the game's observer told it (the mode, the
// visitor waiting at the door, a wrong key, the visitors let in) and the pixels it makes of
// that, the same for every backend. It never reads the clock: its state changes only with the
// game's events.
#pragma once

#include <cstdint>

#include "game/observer.h"

// When the keyboard shows: all the time, or from a wrong key or a visitor taken away until
// the next visitor is let in (so that the child still learns to type without looking).
enum class StripKeyboard : uint8_t { ALWAYS, AFTER_MISTAKE };

struct StripState {
    StripKeyboard keyboard = StripKeyboard::ALWAYS;
    uint16_t mode = 0;   // the game's mode (1..5), 0 before the first game
    uint8_t waiting = 0; // the character of the visitor at the door, 0 for none
    uint8_t wrong = 0;   // the wrong character typed last for this visitor, 0 for none
    bool shown = false;  // the keyboard is up
    int16_t letIn = 0;   // the count toward the parade, as the icons of the top row
};

// The state after one event of the game.
void strip_on_event(StripState& state, const GameEvent& event);

// The strip's colours (8-bit RGB), for the renderer and those who read its pixels.
struct StripColour {
    uint8_t r, g, b;
    bool operator==(const StripColour&) const = default;
};
constexpr StripColour STRIP_GROUND{10, 12, 30};
constexpr StripColour STRIP_WRONG{226, 40, 32};
constexpr StripColour STRIP_COUNT_INK{255, 138, 24}; // the gold of the game's texts

// The face of a key as the strip shows it: lit (the key to press now), wrong (the key just
// typed wrongly), or at rest, in its finger's tint.
enum class KeyLook : uint8_t { REST, LIT, WRONG };
StripColour key_face(const StripState& state, int usage, KeyLook look);

// Draws the strip for the state: PLATFORM_WIDTH x PLATFORM_STRIP_HEIGHT pixels of 8-bit RGB.
void draw_strip(const StripState& state, uint8_t* rgb);
